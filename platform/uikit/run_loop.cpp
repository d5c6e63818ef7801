/*
 * Keeps callbacks under rising ids and calls them in the order they were added each time the
 * followed event loop wakes up.
 */
#include "platform/uikit/run_loop.hpp"

#include <utility>

#include "toolkit/async/event_loop.hpp"

namespace ios {

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

std::uint64_t RunLoop::addAfterWaitingObserver(std::function<void()> observer) {
  const auto id = _next++;
  _observers.emplace_back(id, std::move(observer));
  return id;
}

void RunLoop::removeObserver(std::uint64_t id) {
  std::erase_if(_observers, [id](const auto& entry) { return entry.first == id; });
}

void RunLoop::notifyAfterWaiting() {
  // Goes over a copy, so an observer may add or remove observers while it runs; one removed
  // meanwhile is still called this round.
  auto observers = _observers;
  for (auto& [id, observer] : observers) {
    if (observer) observer();
  }
}

void RunLoop::followWakeUps(tk::EventLoop& loop) {
  loop.setWakeUpHook([] { RunLoop::main().notifyAfterWaiting(); });
}

void RunLoop::reset() {
  _tracking = false;
  // `_next` keeps counting, so an old id never matches a later observer.
  _observers.clear();
}

}  // namespace ios
