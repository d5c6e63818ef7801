#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <unordered_map>

namespace devbackend {

// At most `limit` events per key within a sliding window.
class RateLimiter {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  RateLimiter(std::size_t limit, std::chrono::seconds window) : _limit(limit), _window(window) {}

  // Records the event and tells whether it is within the limit.
  bool allow(const std::string& key, TimePoint now);

 private:
  std::size_t _limit;
  std::chrono::seconds _window;
  std::unordered_map<std::string, std::deque<TimePoint>> _events;
  std::size_t _calls = 0;
};

}  // namespace devbackend
