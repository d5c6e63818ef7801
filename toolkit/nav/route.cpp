#include "toolkit/nav/route.hpp"

#include <algorithm>
#include <atomic>

#include "toolkit/nav/navigator.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace tk {

Route::Route(std::string name) : _name(std::move(name)), _id(nextId()) {}

std::uint64_t Route::nextId() {
  static std::atomic<std::uint64_t> counter{1};
  return counter++;
}

bool Route::isCurrent() const { return _navigator != nullptr && _navigator->isCurrent(*this); }

bool Route::isFirst() const {
  return _navigator != nullptr && !_navigator->history().empty() && _navigator->history().front().get() == this;
}

std::uint64_t Route::addPopGuard(PopGuard guard) {
  const auto id = _nextGuard++;
  _guards.emplace_back(id, std::move(guard));
  return id;
}

void Route::removePopGuard(std::uint64_t id) {
  std::erase_if(_guards, [id](const auto& g) { return g.first == id; });
}

bool Route::guardsAllowPop() const {
  return std::all_of(_guards.begin(), _guards.end(),
                     [](const auto& g) { return !g.second.canPop || g.second.canPop(); });
}

void Route::notifyPopInvoked(bool didPop) const {
  // A callback may remove guards: walk a copy.
  auto guards = _guards;
  for (const auto& [id, guard] : guards) {
    if (guard.onPopInvoked) guard.onPopInvoked(didPop);
  }
}

void Route::complete(std::any result) {
  if (!_completer.isCompleted()) _completer.complete(std::move(result));
}

WidgetPtr PageRoute::buildLayer(BuildContext& context) {
  return _options.builder ? _options.builder(context) : nullptr;
}

}  // namespace tk
