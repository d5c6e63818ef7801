/*
 * Calls the listeners over a copy of the list, checking before each call that the notifier still
 * exists and that the listener is still registered.
 */
#include "toolkit/async/change_notifier.hpp"

#include <algorithm>

namespace tk {

ChangeNotifier::~ChangeNotifier() { *_alive = false; }

ChangeNotifier::ListenerId ChangeNotifier::addListener(std::function<void()> listener) {
  // Ids start at 1, so removing 0 later matches nothing.
  if (_disposed) return 0;
  const auto id = _nextId++;
  _listeners.push_back({id, std::make_shared<std::function<void()>>(std::move(listener))});
  return id;
}

void ChangeNotifier::removeListener(ListenerId id) {
  std::erase_if(_listeners, [id](const Entry& e) { return e.id == id; });
}

void ChangeNotifier::dispose() {
  _disposed = true;
  _listeners.clear();
}

void ChangeNotifier::notifyListeners() {
  if (_disposed || _listeners.empty()) return;
  // Listeners added while notifying wait for the next change; removed ones are skipped.
  const auto snapshot = _listeners;
  // A copy on the stack, because a listener may destroy the notifier, after which the member
  // itself can't be read.
  const auto alive = _alive;
  for (const auto& entry : snapshot) {
    if (!*alive) return;
    const bool stillThere =
        std::any_of(_listeners.begin(), _listeners.end(), [&](const Entry& e) { return e.id == entry.id; });
    if (stillThere) (*entry.fn)();
  }
}

}  // namespace tk
