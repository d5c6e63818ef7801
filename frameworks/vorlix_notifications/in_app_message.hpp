#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "frameworks/vorlix_notifications/vorlix_notifications_export.hpp"

namespace vorlix::native {

// The in-app message values as the SDK backend sends them (JSON). Only
// decoded, never encoded. Keys not listed are ignored.

enum class InAppChannel { inApp, mobileLanding };
enum class InAppFormat { modal, banner, fullscreen, imageOnly };
enum class InAppButtonAction { deeplink, dismiss, optInPush, openSettings };

// Why a value did not decode: where (".content.buttons[0].action", "" for the
// value itself) and what, in the words of the standard decoding errors.
struct VORLIX_NOTIFICATIONS_API InAppDecodingError {
  enum class Kind { keyNotFound, valueNotFound, typeMismatch, dataCorrupted };
  Kind kind = Kind::dataCorrupted;
  std::string codingPath;
  std::string description;
};

template <class T>
using InAppDecoded = tl::expected<T, InAppDecodingError>;

struct VORLIX_NOTIFICATIONS_API InAppButton {
  std::string label;
  InAppButtonAction action = InAppButtonAction::dismiss;
  std::optional<std::string> url;

  // From the JSON text of one button.
  static InAppDecoded<InAppButton> decode(std::string_view json);
  friend bool operator==(const InAppButton&, const InAppButton&) = default;
};

// Every field may be absent; an empty button list stays a list.
struct VORLIX_NOTIFICATIONS_API InAppContent {
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<std::string> imageUrl;
  std::optional<std::string> deeplink;
  std::optional<std::vector<InAppButton>> buttons;

  static InAppDecoded<InAppContent> decode(std::string_view json);
  friend bool operator==(const InAppContent&, const InAppContent&) = default;
};

struct VORLIX_NOTIFICATIONS_API InAppMessage {
  std::string id;
  std::string campaignId;
  // One delivery to this device: the key of de-duplication and tracking.
  std::string deliveryId;
  InAppChannel channel = InAppChannel::inApp;
  InAppContent content;
  InAppFormat format = InAppFormat::modal;

  static InAppDecoded<InAppMessage> decode(std::string_view json);
  friend bool operator==(const InAppMessage&, const InAppMessage&) = default;
};

// The enumerations from their texts: an unknown channel or action fails, an
// unknown format is a modal.
VORLIX_NOTIFICATIONS_API InAppDecoded<InAppChannel> inAppChannelFrom(std::string_view text);
VORLIX_NOTIFICATIONS_API InAppFormat inAppFormatFrom(std::string_view text);
VORLIX_NOTIFICATIONS_API InAppDecoded<InAppButtonAction> inAppButtonActionFrom(std::string_view text);

VORLIX_NOTIFICATIONS_API std::string_view toString(InAppChannel channel);
VORLIX_NOTIFICATIONS_API std::string_view toString(InAppFormat format);
VORLIX_NOTIFICATIONS_API std::string_view toString(InAppButtonAction action);

}  // namespace vorlix::native
