#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/method_call.hpp"

namespace tk {

// The host's side of the system channels (haptics, clipboard, orientations,
// system bars, keyboard, edit menu) as a stand-in that records every call and keeps the
// state a device would: the clipboard's text, the allowed orientations, the last
// overlay style, whether the keyboard shows. Methods it does not know are
// answered "not implemented".
class RecordingSystemHost {
 public:
  struct Call {
    std::string channel;
    MethodCall call;
  };

  explicit RecordingSystemHost(std::shared_ptr<BinaryMessenger> hostMessenger);
  RecordingSystemHost(const RecordingSystemHost&) = delete;
  RecordingSystemHost& operator=(const RecordingSystemHost&) = delete;
  ~RecordingSystemHost();

  // Every call received, unknown ones included, in order.
  [[nodiscard]] const std::vector<Call>& calls() const;
  // The arguments of each call of `method`, in order.
  [[nodiscard]] std::vector<EncodableValue> argumentsOf(std::string_view method) const;
  // The feedback type of each vibration ("HapticFeedbackType.lightImpact"; null for a plain one).
  [[nodiscard]] std::vector<EncodableValue> haptics() const { return argumentsOf("HapticFeedback.vibrate"); }

  [[nodiscard]] std::optional<std::string> clipboardText() const;
  void setClipboardText(std::optional<std::string> text);
  // Empty until the app sets them.
  [[nodiscard]] std::vector<std::string> preferredOrientations() const;
  // Null until the app sets one.
  [[nodiscard]] EncodableValue systemUiOverlayStyle() const;
  [[nodiscard]] bool isKeyboardVisible() const;
  // Between "ContextMenu.show" and "ContextMenu.hide" (or a dismissal).
  [[nodiscard]] bool isContextMenuShown() const;
  // What the device sends when the user taps outside the edit menu, or one of its items.
  Future<void> dismissContextMenu();
  Future<void> performContextMenuItem(int index);

  void clearCalls();

 private:
  struct State;
  std::shared_ptr<State> _state;
  std::shared_ptr<BinaryMessenger> _messenger;
};

}  // namespace tk
