#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "app/lib/domains/shared/managers/vorlix_manager.hpp"
#include "platform/plugins/push_messaging.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream_subscription.hpp"

namespace quorvel {

// The app's own push features over the push-messaging client: the
// notification permission, the push token (once the device token is there),
// its refreshes, and topics ("global" and the interface language code). The
// SDK's registration and push hand-off belong to VorlixManager.
//
// A process-wide instance, as the system has it; its dependencies are set
// once at start-up (tests build their own). Owned by a shared_ptr; UI thread only.
class NotificationsManager : public std::enable_shared_from_this<NotificationsManager> {
 public:
  struct Dependencies {
    std::shared_ptr<platform::plugins::PushMessaging> messaging;
    // The process-wide ones when null.
    VorlixManager* vorlix = nullptr;
    AnalyticsManager* analytics = nullptr;
  };
  using NotificationSettings = platform::plugins::PushMessaging::NotificationSettings;
  using TokenRefreshCallback = std::function<void(const std::string& token)>;

  // The device token is read this many times, this far apart, before a
  // push token is asked for (6 s at most).
  static constexpr int kApnsTokenReads = 24;
  static constexpr std::chrono::milliseconds kApnsTokenReadInterval{250};

  static NotificationsManager& instance();

  NotificationsManager();
  explicit NotificationsManager(Dependencies dependencies);
  NotificationsManager(const NotificationsManager&) = delete;
  NotificationsManager& operator=(const NotificationsManager&) = delete;

  // Before `init`.
  void setDependencies(Dependencies dependencies) { _deps = std::move(dependencies); }
  // Back to a manager never started (the program's shutdown).
  void reset() {
    _tokenRefreshSubscription.reset();
    _cachedToken.reset();
    _initialized = false;
    _deps = {};
  }

  // The first call follows token refreshes: each new token is kept and given
  // to `onTokenRefresh`. Later calls do nothing.
  void init(TokenRefreshCallback onTokenRefresh);
  // The kept token at once; otherwise waits for the device token and asks
  // for one. Nothing when there is none or on any failure (printed).
  tk::Future<std::optional<std::string>> getFCMToken();
  // Asks for alert, badge and sound permission, logs "notifications_status"
  // and has the SDK register the push token. Errors reach the caller.
  tk::Future<NotificationSettings> requestPermission();
  tk::Future<NotificationSettings> getPermissionSettings();
  // Errors reach the caller.
  tk::Future<void> subscribeToTopic(std::string topic);

 private:
  tk::Future<void> _waitForApnsToken();
  VorlixManager& _vorlix() const;
  AnalyticsManager& _analytics() const;

  Dependencies _deps;
  std::optional<std::string> _cachedToken;
  bool _initialized = false;
  std::optional<tk::StreamSubscription<std::string>> _tokenRefreshSubscription;
};

}  // namespace quorvel
