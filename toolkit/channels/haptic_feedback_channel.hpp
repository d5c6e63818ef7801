#pragma once

#include <memory>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace tk {

// Short vibrations through the host ("HapticFeedback.vibrate" on the platform
// channel, with the feedback type's name as argument, none for a plain
// vibration). Never fails outward: a failure is a console line.
class HapticFeedbackChannel {
 public:
  explicit HapticFeedbackChannel(std::shared_ptr<BinaryMessenger> messenger);

  Future<void> vibrate() const;
  Future<void> lightImpact() const;
  Future<void> mediumImpact() const;
  Future<void> heavyImpact() const;
  Future<void> selectionClick() const;

 private:
  Future<void> send(EncodableValue type) const;
  MethodChannel _channel;
};

}  // namespace tk
