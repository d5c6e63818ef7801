#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace tk {

// The producing side's handle on one listening of an event channel. Events sent
// after the end of the stream, or once the listener cancelled, are dropped.
// Copies share one state.
class EventSink {
 public:
  EventSink(std::weak_ptr<BinaryMessenger> messenger, std::string channel);

  void success(EncodableValue event) const;
  void error(std::string code, std::optional<std::string> message = std::nullopt, EncodableValue details = {}) const;
  void endOfStream() const;
  // False after endOfStream() or once the listener cancelled.
  [[nodiscard]] bool isActive() const noexcept;

  // Called by the channel when the listener goes.
  void deactivate() const noexcept;

 private:
  struct State {
    std::weak_ptr<BinaryMessenger> messenger;
    std::string channel;
    bool active = true;
  };
  void send(ByteBuffer message) const;

  std::shared_ptr<State> _state;
};

}  // namespace tk
