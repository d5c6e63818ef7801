#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/models/user_profile.hpp"
#include "packages/vorlix_core/vorlix_user_attributes.hpp"
#include "platform/plugins/push_message.hpp"
#include "platform/plugins/push_messaging.hpp"
#include "platform/supabase/auth_state.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/supabase/user.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream_subscription.hpp"

namespace quorvel {

// Keeps the engagement SDK in step with the app: identifies the signed-in
// backend user and logs out at the end of a session, sends the user's
// attributes when they change, registers the device's push token, starts the
// SDK's notifications and hands incoming pushes to it, through the SDK's
// facades (vorlix::VorlixCore, VorlixPush, VorlixNotifications).
//
// Identity and attribute work runs strictly one task after another on a
// serial chain; every SDK failure ends in a console line and changes nothing.
// A process-wide instance, as the system has it; its dependencies are set
// once at start-up (tests build their own). Without all of them it does
// nothing. UI thread only.
class VorlixManager : public std::enable_shared_from_this<VorlixManager> {
 public:
  struct Dependencies {
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<platform::plugins::PushMessaging> messaging;
  };

  static VorlixManager& instance();

  explicit VorlixManager(Dependencies dependencies = {});
  VorlixManager(const VorlixManager&) = delete;
  VorlixManager& operator=(const VorlixManager&) = delete;

  // Before `init`.
  void setDependencies(Dependencies dependencies) { _deps = std::move(dependencies); }
  // Back to a manager never started: no dependencies, subscriptions or
  // identity (the program's shutdown). A task still on the chain runs on
  // what it holds.
  void reset();

  // Follows the auth state and the token refreshes (once however often it is
  // called), and starts the token registration and the SDK's notifications
  // without waiting.
  void init();
  // `language`: the interface language code. Completes when its task on the
  // serial chain has run; never fails.
  tk::Future<void> updateUserAttributes(std::string language, std::optional<UserProfile> profile);
  // Completes when the registration was attempted; never fails.
  tk::Future<void> registerPushToken();
  // Routes pushes to the SDK (subscribing once) and completes after the push
  // that launched the app, if any, was handed over.
  tk::Future<void> handlePushes();

 private:
  using User = platform::supabase::User;

  [[nodiscard]] bool _configured() const;
  // Queues `task` after every task queued before; its failure is the
  // caller's to see and never stops the chain.
  tk::Future<void> _serialized(std::function<tk::Future<void>()> task);
  tk::Future<void> _syncIdentity(std::optional<User> user);
  tk::Future<void> _sendAttributes(User user, vorlix::VorlixUserAttributes attributes);
  static std::optional<std::string> _validEmail(const User& user);
  tk::Future<void> _startNotifications();
  void _handOver(const platform::plugins::PushMessage& message, bool opened);

  Dependencies _deps;
  std::optional<tk::StreamSubscription<platform::supabase::AuthState>> _authStateSubscription;
  std::optional<tk::StreamSubscription<std::string>> _tokenRefreshSubscription;
  std::optional<tk::StreamSubscription<platform::plugins::PushMessage>> _openedAppSubscription;
  std::optional<tk::StreamSubscription<platform::plugins::PushMessage>> _foregroundSubscription;
  std::optional<std::string> _identifiedUserId;
  std::optional<vorlix::VorlixUserAttributes> _lastSentAttributes;
  std::optional<vorlix::VorlixUserAttributes> _desiredAttributes;
  tk::Future<void> _serialChain = tk::Future<void>::value();
};

}  // namespace quorvel
