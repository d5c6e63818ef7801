#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlix::native {

// A push of the SDK, as the core reads it from the push's user info: the
// object "vorlix" with its type, delivery and link.
struct VorlixPushPayload {
  std::optional<std::string> type;
  std::optional<std::string> deliveryId;
  std::optional<std::string> deeplink;
  std::string title;
  std::string body;

  // None for a foreign push: the user info (JSON text) is not an object, or
  // holds no object "vorlix". A field that is not text counts as absent.
  static std::optional<VorlixPushPayload> from(std::string_view userInfoJson, std::string title = {},
                                               std::string body = {});

  friend bool operator==(const VorlixPushPayload&, const VorlixPushPayload&) = default;
};

}  // namespace vorlix::native
