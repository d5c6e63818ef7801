#pragma once

namespace tk {

// Starts libvips once per process, from any thread (its own start-up is not
// thread-safe), with its operation cache off: callers keep what they decode.
// False when libvips could not start.
bool startVips();

}  // namespace tk
