#include "devbackend/rate_limiter.hpp"

namespace devbackend {

bool RateLimiter::allow(const std::string& key, TimePoint now) {
  // Forget idle keys now and then so the map cannot grow without bound.
  if (++_calls % 1024 == 0) {
    for (auto it = _events.begin(); it != _events.end();) {
      if (it->second.empty() || now - it->second.back() > _window) it = _events.erase(it);
      else ++it;
    }
  }
  auto& events = _events[key];
  while (!events.empty() && now - events.front() >= _window) events.pop_front();
  if (events.size() >= _limit) return false;
  events.push_back(now);
  return true;
}

}  // namespace devbackend
