/*
 * Maps authorization statuses to names and back by position in one array.
 */
#include "platform/plugins/push_messaging.hpp"

#include <array>

namespace platform::plugins {

namespace {
// The order must follow the AuthorizationStatus enumerators, since the index is the enum value:
// denied is 1 and so is "denied".
constexpr std::array<std::string_view, 4> kAuthorizationStatusNames{"authorized", "denied", "notDetermined",
                                                                    "provisional"};
}  // namespace

std::string_view PushMessaging::toString(AuthorizationStatus status) {
  // at() throws std::out_of_range for a value beyond the table.
  return kAuthorizationStatusNames.at(static_cast<std::size_t>(status));
}

std::optional<PushMessaging::AuthorizationStatus> PushMessaging::authorizationStatusNamed(std::string_view name) {
  for (std::size_t i = 0; i < kAuthorizationStatusNames.size(); ++i) {
    if (kAuthorizationStatusNames[i] == name) return static_cast<AuthorizationStatus>(i);
  }
  return std::nullopt;
}

}  // namespace platform::plugins
