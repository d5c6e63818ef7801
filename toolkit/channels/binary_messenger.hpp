#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_reply.hpp"
#include "toolkit/channels/byte_buffer.hpp"

namespace tk {

using BinaryMessageHandler = std::function<void(ByteBuffer message, BinaryReply reply)>;

// One side's end of the connection between the app and its host. Messages are
// plain bytes addressed by channel name; each side registers the handlers of the
// channels it serves.
class BinaryMessenger {
 public:
  BinaryMessenger() = default;
  BinaryMessenger(const BinaryMessenger&) = delete;
  BinaryMessenger& operator=(const BinaryMessenger&) = delete;
  virtual ~BinaryMessenger() = default;

  // Delivers `message` to the other side's handler for `channel`, never inside
  // this call. Completes on the caller's loop with the answer, or with nullopt
  // when no handler took the message.
  virtual Future<std::optional<ByteBuffer>> send(std::string channel, ByteBuffer message) = 0;
  // Handles the other side's messages on `channel`; a null handler removes it.
  virtual void setMessageHandler(std::string channel, BinaryMessageHandler handler) = 0;
  [[nodiscard]] virtual bool hasMessageHandler(std::string_view channel) const = 0;
};

}  // namespace tk
