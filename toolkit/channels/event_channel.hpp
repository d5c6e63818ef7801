#pragma once

#include <memory>
#include <string>

#include "toolkit/async/stream.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/stream_handler.hpp"

namespace tk {

// A stream of events from the other side. The listening side calls "listen"
// (with the arguments) when its first listener comes and "cancel" when its last
// goes; the producing side sends each event as a success envelope, an error as
// an error envelope, and the end of the stream as an empty message.
class EventChannel {
 public:
  EventChannel(std::string name, std::shared_ptr<BinaryMessenger> messenger)
      : _name(std::move(name)), _messenger(std::move(messenger)) {}

  [[nodiscard]] const std::string& name() const noexcept { return _name; }

  // Listening side. Errors arrive as PlatformException (also when the other side
  // refuses to start) or MessageCodecException.
  [[nodiscard]] Stream<EncodableValue> receiveBroadcastStream(EncodableValue arguments = {}) const;

  // Producing side; a handler without onListen removes it.
  void setStreamHandler(StreamHandler handler) const;

 private:
  std::string _name;
  std::shared_ptr<BinaryMessenger> _messenger;
};

}  // namespace tk
