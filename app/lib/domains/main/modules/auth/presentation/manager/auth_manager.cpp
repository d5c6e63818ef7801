#include "app/lib/domains/main/modules/auth/presentation/manager/auth_manager.hpp"

#include <exception>
#include <utility>

#include "app/lib/domains/main/modules/auth/infra/entities/supabase_auth_user.hpp"
#include "app/lib/domains/shared/services/auth_session_recovery.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

std::shared_ptr<AuthManager> AuthManager::create(Dependencies dependencies) {
  return std::make_shared<AuthManager>(std::move(dependencies));
}

void AuthManager::_setCurrentUser(std::optional<AuthUser> user) {
  _currentUser = std::move(user);
  notifyListeners();
}

AuthManager::PreviousSession AuthManager::_previousSession() const {
  const auto& session = _deps.client->auth().currentSession();
  if (!session) return {};
  return {session->user.id, session->refreshToken};
}

tk::Future<void> AuthManager::initAuth() {
  auto self = shared_from_this();
  try {
    co_await AuthSessionRecovery::clearInvalidLocalSessionIfNeeded(_deps.client->authClient());
  } catch (const std::exception& e) {
    // The launch goes on: the session is whatever the client holds now.
    tk::Log::console("((AuthManager[initAuth] session recovery failed: {}", e.what());
  }
  auto user = co_await _deps.authService->fetchUser();
  if (user) _setCurrentUser(*user);
}

tk::Future<FailureOr<AuthUser>> AuthManager::signUpAnonymously() {
  auto self = shared_from_this();
  auto result = co_await _deps.authService->signUpAnonymously();
  if (result) _setCurrentUser(*result);
  co_return result;
}

tk::Future<FailureOr<AuthUser>> AuthManager::signIn(AuthMethod method, AuthParams params) {
  auto self = shared_from_this();
  auto previous = _previousSession();
  auto result = co_await _deps.authService->login(method, std::move(params));
  if (!result) co_return result;
  co_return co_await _completeSignIn(*result, std::move(previous), AdsTrackingEvent::loginCompleted);
}

tk::Future<FailureOr<AuthUser>> AuthManager::linkIdentity(AuthMethod method, AuthParams params) {
  auto self = shared_from_this();
  auto previous = _previousSession();
  auto result = co_await _deps.authService->linkIdentity(method, std::move(params));
  if (!result) co_return result;
  if (previous.userId && *previous.userId != result->id()) {
    // The identity belonged to another account and the service signed in to
    // it: the running app holds the anonymous account's data, so this is a
    // sign-in, not a link.
    co_return co_await _completeSignIn(*result, std::move(previous), AdsTrackingEvent::accountCreationCompleted);
  }
  _setCurrentUser(*result);
  _deps.adsTracking->trackEvent(AdsTrackingEvent::accountCreationCompleted);
  co_return result;
}

tk::Future<FailureOr<AuthUser>> AuthManager::_completeSignIn(AuthUser user, PreviousSession previous,
                                                             AdsTrackingEvent event) {
  auto self = shared_from_this();
  auto profile = co_await _deps.userManager->fetchUserProfile();
  if (!profile) {
    co_await _restorePreviousSession(std::move(previous));
    co_return tl::unexpected<Failure>(
        AuthFailure(_deps.translate("auth.errors.no_profile"), "fetch_user_profile_failed"));
  }
  _currentUser = std::move(user);
  _deps.appState->setOnboarding(true);
  _deps.appState->setInitialized(false);
  co_await _deps.userManager->markSheetsDemoCompleted();
  notifyListeners();
  _deps.adsTracking->trackEvent(event);
  co_return *_currentUser;
}

tk::Future<void> AuthManager::_restorePreviousSession(PreviousSession previous) {
  auto self = shared_from_this();
  auto auth = _deps.client->authClient();
  try {
    co_await auth->signOut(platform::supabase::SignOutScope::local);
  } catch (const std::exception& e) {
    tk::Log::console("((AuthManager[_restorePreviousSession] sign-out failed: {}", e.what());
  }
  bool restored = false;
  if (previous.refreshToken) {
    try {
      co_await auth->setSession(*previous.refreshToken);
      restored = true;
    } catch (const std::exception& e) {
      tk::Log::console("((AuthManager[_restorePreviousSession] previous session not restored: {}", e.what());
    }
  }
  if (restored) {
    auto now = auth->currentUser();
    std::optional<AuthUser> user;
    if (now) user = SupabaseAuthUser::fromSupabaseUser(*now);
    if (user != _currentUser) _setCurrentUser(std::move(user));
    // The refused account's fetch dropped the profile held and its sign-in
    // emptied the sheets and folders: load the account that is back again,
    // its profile now and the rest through the launch sequence.
    co_await _deps.userManager->fetchUserProfile();
    _deps.appState->setInitialized(false);
    co_return;
  }
  // The refused account must not stay signed in here, even when the service
  // could not be told (offline): nothing may launch under it. The launch
  // sequence starts again and recovers the device's account from its known
  // profile.
  auth->forgetSession();
  _setCurrentUser(std::nullopt);
  _deps.appState->setInitialized(false);
}

tk::Future<FailureOr<void>> AuthManager::logout() {
  auto self = shared_from_this();
  auto result = co_await _deps.authService->logout();
  _deps.preferences->remove(kUserProfileIdKey);
  if (result) _setCurrentUser(std::nullopt);
  co_return result;
}

tk::Future<FailureOr<void>> AuthManager::deleteAccount() {
  auto self = shared_from_this();
  auto result = co_await _deps.authService->deleteAccount();
  if (!result) {
    // The account still exists: its profile id stays for the relink at launch.
    tk::Log::console("((AuthManager[deleteAccount] failed: {}", result.error().message());
    co_return result;
  }
  _deps.preferences->remove(kUserProfileIdKey);
  _setCurrentUser(std::nullopt);
  co_return result;
}

}  // namespace quorvel
