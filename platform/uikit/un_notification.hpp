#pragma once

#include <string>

namespace ios {

// What a push shows and carries. The user info is the push's dictionary as
// JSON text (an object).
struct UNNotificationContent {
  std::string title;
  std::string body;
  std::string userInfoJson = "{}";
};

struct UNNotificationRequest {
  std::string identifier;
  UNNotificationContent content;
};

struct UNNotification {
  UNNotificationRequest request;
};

// The action identifiers of a response: the user opened the notification, or
// swiped it away.
inline constexpr const char* kUNNotificationDefaultActionIdentifier = "UNNotificationDefaultActionIdentifier";
inline constexpr const char* kUNNotificationDismissActionIdentifier = "UNNotificationDismissActionIdentifier";

struct UNNotificationResponse {
  UNNotification notification;
  std::string actionIdentifier = kUNNotificationDefaultActionIdentifier;
};

// How a push that arrives in the foreground is shown; none shows nothing.
enum class UNNotificationPresentationOptions : unsigned {
  none = 0,
  badge = 1U << 0,
  sound = 1U << 1,
  list = 1U << 3,
  banner = 1U << 4,
};

constexpr UNNotificationPresentationOptions operator|(UNNotificationPresentationOptions a,
                                                      UNNotificationPresentationOptions b) {
  return static_cast<UNNotificationPresentationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

constexpr bool contains(UNNotificationPresentationOptions set, UNNotificationPresentationOptions option) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) == static_cast<unsigned>(option);
}

}  // namespace ios
