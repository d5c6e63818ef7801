#pragma once

#include <memory>

#include "toolkit/channels/binary_messenger.hpp"

namespace tk {

// The app's end of its connection to the host, as the engine handed it to the
// app module at start; plug-in clients made without an explicit messenger use
// it. Null until set (tests and tools without a host): callers treat that as
// "no handler".
std::shared_ptr<BinaryMessenger> defaultBinaryMessenger();
// Set by the app's entry (loop thread); null clears it.
void setDefaultBinaryMessenger(std::shared_ptr<BinaryMessenger> messenger);

}  // namespace tk
