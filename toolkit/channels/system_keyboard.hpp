#pragma once

#include <memory>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace tk {

// Shows and hides the software keyboard through the host ("TextInput.show" and
// "TextInput.hide" on the text-input channel). Never fails outward.
class SystemKeyboard {
 public:
  explicit SystemKeyboard(std::shared_ptr<BinaryMessenger> messenger);

  Future<void> show() const;
  Future<void> hide() const;

 private:
  MethodChannel _channel;
};

}  // namespace tk
