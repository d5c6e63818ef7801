#pragma once

#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace tk {

// The system clipboard's plain text, through the host ("Clipboard.setData" with
// {"text": ...}, "Clipboard.getData" and "Clipboard.hasStrings" with
// "text/plain"). Never fails outward: a failure is a console line and a neutral
// result (no text, false).
class Clipboard {
 public:
  explicit Clipboard(std::shared_ptr<BinaryMessenger> messenger);

  Future<void> setData(std::string text) const;
  Future<std::optional<std::string>> getData() const;
  Future<bool> hasStrings() const;

 private:
  MethodChannel _channel;
};

}  // namespace tk
