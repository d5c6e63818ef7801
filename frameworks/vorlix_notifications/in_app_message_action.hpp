#pragma once

#include <optional>

#include "frameworks/vorlix_notifications/in_app_message.hpp"

namespace vorlix::native {

// What a message view reports: a content button (its position from 0 and the
// button), a tap on the message itself or its lone "Open" button, or a close.
struct InAppMessageAction {
  enum class Kind { button, primaryTap, dismiss };
  Kind kind = Kind::dismiss;
  int index = 0;
  std::optional<InAppButton> button;

  static InAppMessageAction buttonTap(int index, InAppButton button) {
    return {Kind::button, index, std::move(button)};
  }
  static InAppMessageAction primaryTap() { return {Kind::primaryTap, 0, std::nullopt}; }
  static InAppMessageAction dismiss() { return {Kind::dismiss, 0, std::nullopt}; }
  friend bool operator==(const InAppMessageAction&, const InAppMessageAction&) = default;
};

}  // namespace vorlix::native
