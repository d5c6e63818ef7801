#pragma once

#include <exception>
#include <functional>

namespace ios {

// The user's word on notifications for this app.
enum class UNAuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };

// What a permission request asks to use.
enum class UNAuthorizationOptions : unsigned {
  none = 0,
  badge = 1U << 0,
  sound = 1U << 1,
  alert = 1U << 2,
};

constexpr UNAuthorizationOptions operator|(UNAuthorizationOptions a, UNAuthorizationOptions b) {
  return static_cast<UNAuthorizationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

struct UNNotificationSettings {
  UNAuthorizationStatus authorizationStatus = UNAuthorizationStatus::notDetermined;
};

// Where the notification permission lives. The running host plugs in its own
// push permission (one state, one owner); without one the centre keeps a
// scripted state of its own. Completions may come on any thread.
class UNAuthorizationSource {
 public:
  // The user's answer, or the system's error (then `granted` means nothing).
  using RequestCompletion = std::function<void(bool granted, std::exception_ptr error)>;

  virtual ~UNAuthorizationSource() = default;
  virtual void settings(std::function<void(UNNotificationSettings)> completion) = 0;
  virtual void request(UNAuthorizationOptions options, RequestCompletion completion) = 0;
};

}  // namespace ios
