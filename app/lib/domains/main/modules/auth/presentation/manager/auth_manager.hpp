#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/main/modules/analytics/ads_event_tracker.hpp"
#include "app/lib/domains/main/modules/auth/domain/services/auth_service.hpp"
#include "app/lib/domains/shared/contracts/translator.hpp"
#include "app/lib/domains/shared/managers/app_launch_state.hpp"
#include "app/lib/domains/shared/managers/user_profile_access.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel {

// The app-wide account state that screens call: the current user, and the
// sign-up, sign-in, link, logout and delete flows over the auth service.
// Listeners are told whenever the current user changes.
//
// Signing in to another account (by sign-in, or by a link whose identity
// turned out to belong to another account) restarts the launch sequence for
// that account; an account without a profile row is refused and the session
// goes back to the account signed in before, whose profile, sheets and folders
// are loaded again (the launch sequence restarts for it). When that account
// cannot come back (offline), the refused one is signed out here all the same.
class AuthManager final : public tk::ChangeNotifier, public std::enable_shared_from_this<AuthManager> {
 public:
  struct Dependencies {
    std::shared_ptr<AppLaunchState> appState;
    std::shared_ptr<UserProfileAccess> userManager;
    std::shared_ptr<AuthService> authService;
    std::shared_ptr<platform::supabase::SupabaseClient> client;
    std::shared_ptr<tk::PreferencesStore> preferences;
    std::shared_ptr<AdsEventTracker> adsTracking;
    Translator translate = keyAsText;
  };

  static constexpr const char* kUserProfileIdKey = "userProfileId";

  static std::shared_ptr<AuthManager> create(Dependencies dependencies);
  explicit AuthManager(Dependencies dependencies) : _deps(std::move(dependencies)) {}

  [[nodiscard]] const std::optional<AuthUser>& currentUser() const noexcept { return _currentUser; }

  // Launch-time restore: repairs a session the backend no longer knows, then
  // takes the session's user (none when signed out).
  tk::Future<void> initAuth();
  tk::Future<FailureOr<AuthUser>> signUpAnonymously();
  tk::Future<FailureOr<AuthUser>> signIn(AuthMethod method, AuthParams params = {});
  tk::Future<FailureOr<AuthUser>> linkIdentity(AuthMethod method, AuthParams params = {});
  // Removes the preference "userProfileId" whatever the result; the current
  // user goes only on success.
  tk::Future<FailureOr<void>> logout();
  // Deletes the account; on success removes "userProfileId" and the current
  // user. The caller signs the session out.
  tk::Future<FailureOr<void>> deleteAccount();

 private:
  struct PreviousSession {
    std::optional<std::string> userId;
    std::optional<std::string> refreshToken;
  };

  [[nodiscard]] PreviousSession _previousSession() const;
  void _setCurrentUser(std::optional<AuthUser> user);
  // After the session moved to `user`'s account: load its profile and restart
  // the launch sequence, or refuse an account without a profile.
  tk::Future<FailureOr<AuthUser>> _completeSignIn(AuthUser user, PreviousSession previous, AdsTrackingEvent event);
  // Drops the refused account's session and signs back in to the previous one,
  // then reloads it; signed out when it cannot come back.
  tk::Future<void> _restorePreviousSession(PreviousSession previous);

  Dependencies _deps;
  std::optional<AuthUser> _currentUser;
};

}  // namespace quorvel
