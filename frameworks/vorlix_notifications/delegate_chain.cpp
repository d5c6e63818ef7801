/*
 * Holds a weak link to one earlier delegate and a set of identifiers, so that beginForwarding
 * opens a forward and endForwarding closes it.
 */
#include "frameworks/vorlix_notifications/delegate_chain.hpp"

namespace vorlix::native {

std::shared_ptr<DelegateChain::Delegate> DelegateChain::previous() const {
  const std::lock_guard lock(_mutex);
  return _previous.lock();
}

void DelegateChain::setPrevious(const std::shared_ptr<Delegate>& previous) {
  const std::lock_guard lock(_mutex);
  _previous = previous;
}

void DelegateChain::clearPrevious() {
  const std::lock_guard lock(_mutex);
  _previous.reset();
}

std::shared_ptr<DelegateChain::Delegate> DelegateChain::beginForwarding(const std::string& identifier) {
  const std::lock_guard lock(_mutex);
  auto previous = _previous.lock();
  if (!previous) return nullptr;
  // A nested call finds the identifier already in the set and gets null. This comes after the
  // delegate check, so a missing delegate leaves no mark.
  if (!_inFlight.insert(identifier).second) return nullptr;
  return previous;
}

void DelegateChain::endForwarding(const std::string& identifier) {
  const std::lock_guard lock(_mutex);
  _inFlight.erase(identifier);
}

}  // namespace vorlix::native
