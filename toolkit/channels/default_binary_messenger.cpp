#include "toolkit/channels/default_binary_messenger.hpp"

#include <utility>

namespace tk {
namespace {
// Weak: the engine owns the messenger; a client that outlives it sees none.
std::weak_ptr<BinaryMessenger>& slot() {
  static std::weak_ptr<BinaryMessenger> messenger;
  return messenger;
}
}  // namespace

std::shared_ptr<BinaryMessenger> defaultBinaryMessenger() { return slot().lock(); }

void setDefaultBinaryMessenger(std::shared_ptr<BinaryMessenger> messenger) { slot() = std::move(messenger); }

}  // namespace tk
