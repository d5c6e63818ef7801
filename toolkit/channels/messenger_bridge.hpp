#pragma once

#include <memory>

#include "toolkit/channels/binary_messenger.hpp"

namespace tk {

// The app's and the host's ends of one in-process connection. What one end sends
// reaches the handlers the other end registered, on the event loop, as bytes:
// whatever crosses was encoded by the sender and is decoded by the receiver.
// Answers may come later and from any thread; they complete the sender's future
// on its loop. Destroying the bridge drops every handler (which may hold the
// ends themselves); ends kept after that answer every message as unhandled.
class MessengerBridge {
 public:
  MessengerBridge();
  MessengerBridge(const MessengerBridge&) = delete;
  MessengerBridge& operator=(const MessengerBridge&) = delete;
  ~MessengerBridge();

  [[nodiscard]] const std::shared_ptr<BinaryMessenger>& app() const noexcept { return _app; }
  [[nodiscard]] const std::shared_ptr<BinaryMessenger>& host() const noexcept { return _host; }

 private:
  struct Hub;
  class End;

  std::shared_ptr<Hub> _hub;
  std::shared_ptr<BinaryMessenger> _app;
  std::shared_ptr<BinaryMessenger> _host;
};

}  // namespace tk
