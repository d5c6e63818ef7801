#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/http_client.hpp"
#include "platform/supabase/access_token_provider.hpp"
#include "platform/supabase/auth_exception.hpp"
#include "platform/supabase/auth_state.hpp"
#include "toolkit/async/stream_controller.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace platform::supabase {

struct AuthResponse {
  std::optional<Session> session;  // none when the account still awaits confirmation
  std::optional<User> user;
};

struct IdTokenCredentials {
  std::string provider;  // "apple", "google"
  std::string idToken;
  std::optional<std::string> accessToken;
  std::optional<std::string> nonce;  // the raw nonce whose hash the token carries
};

struct UserAttributes {
  std::optional<std::string> email;
  std::optional<std::string> password;
  std::optional<nlohmann::json> data;  // merged into the user's metadata
  std::optional<std::string> nonce;    // reauthentication code, when the project asks for one
};

enum class OtpType { signup, invite, magiclink, recovery, emailChange, email };
enum class SignOutScope { global, local, others };

struct AuthClientOptions {
  std::string storageKey = "supabase.auth.session";
  bool autoRefreshToken = true;
  // A token this close to its expiry is refreshed before use, and the
  // automatic refresh runs this long before it expires.
  std::chrono::seconds expiryMargin{30};
  std::chrono::milliseconds timeout{30'000};
};

// The auth service's client. It keeps the session in the preferences (restored
// at creation), refreshes it before it expires on the loop's clock and on
// demand, one refresh at a time however many callers ask, and tells the
// auth-state stream about every change. Failures are AuthException. Create it
// with `create` (it is shared: requests in flight keep it alive).
class AuthClient final : public AccessTokenProvider, public std::enable_shared_from_this<AuthClient> {
 public:
  static std::shared_ptr<AuthClient> create(std::string projectUrl, std::string apiKey,
                                            std::shared_ptr<HttpClient> http,
                                            std::shared_ptr<tk::PreferencesStore> storage,
                                            AuthClientOptions options = {});
  // Only `create` can make the key, so every client is owned by a shared_ptr.
  class Key {
    friend class AuthClient;
    Key() = default;
  };
  AuthClient(Key, std::string projectUrl, std::string apiKey, std::shared_ptr<HttpClient> http,
             std::shared_ptr<tk::PreferencesStore> storage, AuthClientOptions options);
  AuthClient(const AuthClient&) = delete;
  AuthClient& operator=(const AuthClient&) = delete;
  ~AuthClient() override;

  [[nodiscard]] const std::optional<Session>& currentSession() const noexcept { return _session; }
  [[nodiscard]] std::optional<User> currentUser() const;

  // Changes of the session. A new listener first gets the current state (the
  // last event and the session now); listen to the stream at once.
  tk::Stream<AuthState> onAuthStateChange();

  tk::Future<AuthResponse> signUp(std::string email, std::string password,
                                  nlohmann::json data = nlohmann::json::object(),
                                  std::optional<std::string> emailRedirectTo = std::nullopt);
  tk::Future<AuthResponse> signInWithPassword(std::string email, std::string password);
  tk::Future<AuthResponse> signInAnonymously(nlohmann::json data = nlohmann::json::object());
  tk::Future<AuthResponse> signInWithIdToken(IdTokenCredentials credentials);
  // Adds the identity to the signed-in account.
  tk::Future<AuthResponse> linkIdentityWithIdToken(IdTokenCredentials credentials);
  tk::Future<User> updateUser(UserAttributes attributes);
  tk::Future<void> resetPasswordForEmail(std::string email,
                                         std::optional<std::string> redirectTo = std::nullopt);
  tk::Future<AuthResponse> verifyOtp(std::string email, std::string token, OtpType type);
  // Ends the session here (local), everywhere (global) or elsewhere (others).
  // The local session goes even when the service no longer knew it.
  tk::Future<void> signOut(SignOutScope scope = SignOutScope::local);
  // Drops the session on this device without asking the service (which keeps
  // it until it expires or is used): for when the service cannot be reached.
  void forgetSession();
  // Marks the access token as expired on this device (the service still
  // accepts it until its own expiry), so the next request, or the automatic
  // refresh, gets a new one from the refresh token. Nothing without a session.
  void expireAccessToken();
  // A new session from the refresh token. Concurrent callers share one request.
  // A refresh token the service refuses ends the session (signed out).
  tk::Future<Session> refreshSession();
  // The signed-in user as the service knows it now.
  tk::Future<User> getUser();
  // Signs in again to the session a refresh token belongs to (one kept from
  // before another sign-in): it replaces the current session, if any.
  tk::Future<Session> setSession(std::string refreshToken);

  tk::Future<std::optional<std::string>> accessToken() override;
  Now accessTokenNow() const override;

 private:
  struct Listener {
    tk::StreamController<AuthState> controller;
    std::shared_ptr<bool> cancelled;
  };

  tk::Future<nlohmann::json> call(std::string method, std::string pathAndQuery, std::optional<nlohmann::json> body,
                                  std::optional<std::string> jwt);
  tk::Future<AuthResponse> signInWith(std::string pathAndQuery, nlohmann::json body, AuthChangeEvent event,
                                      std::optional<std::string> jwt = std::nullopt);
  tk::Future<Session> runRefresh(std::string refreshToken);
  AuthResponse readAuthResponse(const nlohmann::json& body) const;
  const Session& requireSession() const;

  void restore();
  void saveSession(Session session);
  void removeSession();
  void emit(AuthChangeEvent event);
  void scheduleRefresh();
  void scheduleRetry();
  void refreshFromTimer();
  std::chrono::system_clock::time_point now() const;

  std::string _authUrl;
  std::string _apiKey;
  std::shared_ptr<HttpClient> _http;
  std::shared_ptr<tk::PreferencesStore> _storage;
  AuthClientOptions _options;
  tk::Clock& _clock;

  std::optional<Session> _session;
  AuthChangeEvent _lastEvent = AuthChangeEvent::initialSession;
  std::vector<Listener> _listeners;
  std::optional<tk::Future<Session>> _refreshing;
  tk::Timer _refreshTimer;
  int _retries = 0;
};

}  // namespace platform::supabase
