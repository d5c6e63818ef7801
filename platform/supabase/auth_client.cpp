/*
 * Holds the signed-in session of one project, talks to its auth service over HTTP and keeps the
 * session stored, fresh and announced to listeners. Sign-in methods pass through signInWith() and
 * call(), and a session in the answer is saved, which also re-arms the refresh timer, before the
 * event goes out. Refreshes share one running request, whether the timer or a caller needing a
 * token began it. State is changed without locks, and coroutines hold the client alive while they
 * wait, whereas timers hold it only weakly.
 */
#include "platform/supabase/auth_client.hpp"

#include <algorithm>

#include "platform/http/http_error.hpp"
#include "platform/http/url.hpp"
#include "platform/supabase/detail/json_members.hpp"
#include "toolkit/base/logger.hpp"

namespace platform::supabase {

using detail::stringMember;

namespace {

// The service writes its errors in two forms: {"code": "<text>", "message"}
// (versioned API) and {"code": <status>, "error_code", "msg"}; older ones
// {"error", "error_description"}.
AuthException authErrorFrom(const HttpResponse& response) {
  // Stays null when the text is not JSON, which leads to the branch that uses the raw body as the
  // message.
  nlohmann::json body;
  try {
    body = nlohmann::json::parse(response.body);
  } catch (const nlohmann::json::exception&) {
  }
  std::string code;
  std::string message;
  std::vector<std::string> reasons;
  if (body.is_object()) {
    // error_code comes first because in the second form "code" holds the numeric status, not the
    // text code.
    code = stringMember(body, "error_code");
    if (code.empty()) code = stringMember(body, "code");
    // The first key with text wins, so a description is preferred to the bare "error" value.
    for (const char* key : {"msg", "message", "error_description", "error"}) {
      message = stringMember(body, key);
      if (!message.empty()) break;
    }
    if (auto weak = body.find("weak_password"); weak != body.end() && weak->is_object()) {
      if (auto r = weak->find("reasons"); r != weak->end() && r->is_array()) {
        for (const auto& reason : *r) {
          if (reason.is_string()) reasons.push_back(reason.get<std::string>());
        }
      }
      if (code.empty()) code = "weak_password";
    }
  } else {
    message = response.body;
  }
  // An empty body still gets a message this way, from the HTTP reason.
  if (message.empty()) message = response.reason;
  // Decides whether a session survives a failed refresh: a 503 or 429 is retried later, while a
  // 400 counts as a final refusal and ends it.
  const auto kind = (response.status >= 500 || response.status == 429) ? AuthException::Kind::retryableFetch
                                                                        : AuthException::Kind::api;
  return AuthException(std::move(message), response.status, std::move(code), kind, std::move(reasons));
}

std::string otpTypeName(OtpType type) {
  switch (type) {
    case OtpType::signup: return "signup";
    case OtpType::invite: return "invite";
    case OtpType::magiclink: return "magiclink";
    case OtpType::recovery: return "recovery";
    case OtpType::emailChange: return "email_change";
    case OtpType::email: return "email";
  }
  // Reached only by a value outside the enumerators.
  return "email";
}

std::string scopeName(SignOutScope scope) {
  switch (scope) {
    case SignOutScope::global: return "global";
    case SignOutScope::local: return "local";
    case SignOutScope::others: return "others";
  }
  return "local";
}

// Optional members are left out when absent, not sent as null.
nlohmann::json idTokenBody(const IdTokenCredentials& c) {
  nlohmann::json body{{"provider", c.provider}, {"id_token", c.idToken}};
  if (c.accessToken) body["access_token"] = *c.accessToken;
  if (c.nonce) body["nonce"] = *c.nonce;
  return body;
}

}  // namespace

// restore() arms a timer through weak_from_this(), which works only once a shared_ptr owns the
// object. That is why it runs here and not in the constructor.
std::shared_ptr<AuthClient> AuthClient::create(std::string projectUrl, std::string apiKey,
                                               std::shared_ptr<HttpClient> http,
                                               std::shared_ptr<tk::PreferencesStore> storage,
                                               AuthClientOptions options) {
  auto client = std::make_shared<AuthClient>(Key{}, std::move(projectUrl), std::move(apiKey), std::move(http),
                                             std::move(storage), std::move(options));
  client->restore();
  return client;
}

AuthClient::AuthClient(Key, std::string projectUrl, std::string apiKey, std::shared_ptr<HttpClient> http,
                       std::shared_ptr<tk::PreferencesStore> storage, AuthClientOptions options)
    : _authUrl(std::move(projectUrl) + "/auth/v1"),
      _apiKey(std::move(apiKey)),
      _http(std::move(http)),
      _storage(std::move(storage)),
      _options(std::move(options)),
      _clock(tk::EventLoop::current().clock()) {}

AuthClient::~AuthClient() = default;

std::chrono::system_clock::time_point AuthClient::now() const { return _clock.now(); }

std::optional<User> AuthClient::currentUser() const {
  if (!_session) return std::nullopt;
  return _session->user;
}

// Loads the stored session without a network call. Text that does not parse, or parses into no
// complete session, is removed so that it is not tried again at the next start. No event is
// emitted; subscribers get initialSession when they subscribe.
void AuthClient::restore() {
  if (auto stored = _storage->getString(_options.storageKey)) {
    try {
      _session = Session::fromJson(nlohmann::json::parse(*stored), now());
    } catch (const nlohmann::json::exception&) {
      _session.reset();
    }
    if (!_session) {
      tk::Log::console("[Auth] stored session unreadable, discarded");
      _storage->remove(_options.storageKey);
    }
  }
  _lastEvent = AuthChangeEvent::initialSession;
  scheduleRefresh();
}

// A new subscriber first receives the last event with the current session, so it need not ask for
// the state separately.
tk::Stream<AuthState> AuthClient::onAuthStateChange() {
  std::erase_if(_listeners, [](const Listener& l) { return *l.cancelled; });
  Listener listener{tk::StreamController<AuthState>(), std::make_shared<bool>(false)};
  // Cancelling only sets the flag; the entry is erased at the next subscribe or emit. The listener
  // vector thus does not change under a running loop when a listener cancels. The flag is shared
  // because the listener itself is moved into the vector.
  listener.controller.setOnCancel([flag = listener.cancelled] { *flag = true; });
  listener.controller.add(AuthState{_lastEvent, _session});
  auto stream = listener.controller.stream();
  _listeners.push_back(std::move(listener));
  return stream;
}

// Change `_session` before calling this: listeners get the session as it is now, so signedOut must
// find it already removed.
void AuthClient::emit(AuthChangeEvent event) {
  _lastEvent = event;
  std::erase_if(_listeners, [](const Listener& l) { return *l.cancelled; });
  for (auto& l : _listeners) l.controller.add(AuthState{event, _session});
}

// The session in memory is replaced even when the write to storage fails. Clearing the retry count
// makes the next run of failures start again at one second.
void AuthClient::saveSession(Session session) {
  _session = std::move(session);
  if (!_storage->setString(_options.storageKey, _session->toJson().dump())) {
    tk::Log::console("[Auth] the session could not be saved; it holds for this run only");
  }
  _retries = 0;
  scheduleRefresh();
}

void AuthClient::removeSession() {
  _session.reset();
  _storage->remove(_options.storageKey);
  // Without this a timer armed for the old session would stay pending after sign-out.
  _refreshTimer.cancel();
  _retries = 0;
}

void AuthClient::scheduleRefresh() {
  _refreshTimer.cancel();
  if (!_session || !_options.autoRefreshToken) return;
  const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
  // With expiry at second 10000, a margin of 60 and the time at 9000, the refresh is due in 940 s.
  // Once the margin is reached the result would be negative and is raised to 0, so the refresh
  // runs at once.
  const auto due = std::max<std::int64_t>(0, _session->expiresAt - _options.expiryMargin.count() - nowSeconds);
  // The weak pointer keeps a pending timer from holding the client alive.
  _refreshTimer = tk::Timer::once(std::chrono::seconds(due), [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->refreshFromTimer();
  });
}

void AuthClient::scheduleRetry() {
  // 1 s, 2 s, 4 s ... up to a minute between attempts while the service is out of reach.
  const auto delay = std::chrono::seconds(std::min(60, 1 << std::min(_retries, 6)));
  ++_retries;
  tk::Log::debug("[Auth] refresh failed, next attempt in {} s", delay.count());
  _refreshTimer = tk::Timer::once(delay, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->refreshFromTimer();
  });
}

void AuthClient::refreshFromTimer() {
  if (!_session) return;
  auto refresh = refreshSession();
  // The callback keeps its own copy of the future, because get() is how it reaches the exception.
  // Refusals that are final were already dealt with in runRefresh(), so only retryable failures
  // arm another attempt.
  refresh.onComplete([weak = weak_from_this(), refresh] {
    auto self = weak.lock();
    if (!self || !refresh.hasError()) return;
    try {
      refresh.get();
    } catch (const AuthException& e) {
      if (e.isRetryable() && self->_session) self->scheduleRetry();
    } catch (...) {
      // Reported nowhere else: the next request tries again.
    }
  });
}

// Sends one request and gives the parsed answer; failures of transport, status or parsing come out
// as AuthException. Without a user token the project key also serves as the bearer.
tk::Future<nlohmann::json> AuthClient::call(std::string method, std::string pathAndQuery,
                                            std::optional<nlohmann::json> body, std::optional<std::string> jwt) {
  // Keeps the client alive across the wait, since the caller may drop its last reference
  // meanwhile.
  auto self = shared_from_this();
  HttpRequest request{.method = std::move(method), .url = _authUrl + pathAndQuery, .timeout = _options.timeout};
  request.headers.add("apikey", _apiKey);
  request.headers.add("Authorization", "Bearer " + (jwt ? *jwt : _apiKey));
  request.headers.add("X-Supabase-Api-Version", "2024-01-01");
  if (body) {
    request.headers.add("Content-Type", "application/json;charset=UTF-8");
    request.body = body->dump();
  }
  HttpResponse response;
  try {
    response = co_await _http->send(std::move(request));
  } catch (const HttpError& e) {
    // Status 0 marks that no HTTP answer came. The retryable kind matters: a refresh that fails
    // offline must not end the session.
    throw AuthException(e.what(), 0, "", AuthException::Kind::retryableFetch);
  }
  if (!response.ok()) throw authErrorFrom(response);
  // A success without a body becomes JSON null, which readAuthResponse() turns into an empty
  // response.
  if (response.body.empty()) co_return nullptr;
  try {
    co_return nlohmann::json::parse(response.body);
  } catch (const nlohmann::json::exception&) {
    throw AuthException("unreadable answer from the auth service", response.status, "unexpected_failure");
  }
}

// Tells three answers apart: tokens with their user, an object with a "user" member, and a bare
// user object. The check for access_token must come first, because an answer with tokens may hold
// a "user" too.
AuthResponse AuthClient::readAuthResponse(const nlohmann::json& body) const {
  AuthResponse out;
  if (!body.is_object()) return out;
  if (body.contains("access_token")) {
    out.session = Session::fromJson(body, now());
    if (!out.session) throw AuthException("incomplete session in the answer", 200, "unexpected_failure");
    out.user = out.session->user;
  } else if (auto user = body.find("user"); user != body.end()) {
    out.user = User::fromJson(*user);
  } else {
    out.user = User::fromJson(body);
  }
  return out;
}

const Session& AuthClient::requireSession() const {
  if (!_session) throw AuthException::sessionMissing();
  return *_session;
}

// The shared path of sign-up, sign-in, linking and code verification. `event` is emitted only when
// the answer brings a session. An answer with just a user, while nobody or another account is
// signed in, is returned to the caller and changes nothing here.
tk::Future<AuthResponse> AuthClient::signInWith(std::string pathAndQuery, nlohmann::json body, AuthChangeEvent event,
                                                std::optional<std::string> jwt) {
  auto self = shared_from_this();
  auto answer = co_await call("POST", std::move(pathAndQuery), std::move(body), std::move(jwt));
  auto result = readAuthResponse(answer);
  if (result.session) {
    saveSession(*result.session);
    tk::Log::debug("[Auth] signed in as {}", result.session->user.id);
    emit(event);
  } else if (result.user && _session && result.user->id == _session->user.id) {
    // The signed-in account changed (a confirmed e-mail, say) without new tokens.
    auto session = *_session;
    session.user = *result.user;
    saveSession(std::move(session));
    emit(AuthChangeEvent::userUpdated);
  }
  co_return result;
}

tk::Future<AuthResponse> AuthClient::signUp(std::string email, std::string password, nlohmann::json data,
                                            std::optional<std::string> emailRedirectTo) {
  std::string path = "/signup";
  // Encoded because the redirect is itself a URL, whose "&" or "?" would otherwise break up this
  // query.
  if (emailRedirectTo) path += "?redirect_to=" + encodeQueryComponent(*emailRedirectTo);
  return signInWith(std::move(path), {{"email", email}, {"password", password}, {"data", std::move(data)}},
                    AuthChangeEvent::signedIn);
}

tk::Future<AuthResponse> AuthClient::signInWithPassword(std::string email, std::string password) {
  return signInWith("/token?grant_type=password", {{"email", email}, {"password", password}},
                    AuthChangeEvent::signedIn);
}

// Uses the same endpoint as signUp(); leaving out e-mail and password is what makes the account
// anonymous.
tk::Future<AuthResponse> AuthClient::signInAnonymously(nlohmann::json data) {
  return signInWith("/signup", {{"data", std::move(data)}}, AuthChangeEvent::signedIn);
}

tk::Future<AuthResponse> AuthClient::signInWithIdToken(IdTokenCredentials credentials) {
  return signInWith("/token?grant_type=id_token", idTokenBody(credentials), AuthChangeEvent::signedIn);
}

tk::Future<AuthResponse> AuthClient::linkIdentityWithIdToken(IdTokenCredentials credentials) {
  auto self = shared_from_this();
  // Goes through accessToken() so that a token about to expire is refreshed before the account is
  // changed with it.
  auto token = co_await accessToken();
  if (!token) throw AuthException::sessionMissing();
  auto body = idTokenBody(credentials);
  body["link_identity"] = true;
  // The user's own token identifies the account to link to; the project key alone would not name
  // one.
  co_return co_await signInWith("/token?grant_type=id_token", std::move(body), AuthChangeEvent::userUpdated, *token);
}

tk::Future<User> AuthClient::updateUser(UserAttributes attributes) {
  auto self = shared_from_this();
  auto token = co_await accessToken();
  if (!token) throw AuthException::sessionMissing();
  // Starts as an empty object, so an update without attributes sends {} and not null. Only
  // attributes that are set are sent.
  nlohmann::json body = nlohmann::json::object();
  if (attributes.email) body["email"] = *attributes.email;
  if (attributes.password) body["password"] = *attributes.password;
  if (attributes.data) body["data"] = *attributes.data;
  if (attributes.nonce) body["nonce"] = *attributes.nonce;
  auto answer = co_await call("PUT", "/user", std::move(body), *token);
  auto user = User::fromJson(answer);
  if (!user) throw AuthException("no user in the answer", 200, "unexpected_failure");
  // The session may have ended or been refreshed during the wait. Copying it only now keeps the
  // newest tokens and replaces just the user.
  if (_session) {
    auto session = *_session;
    session.user = *user;
    saveSession(std::move(session));
    emit(AuthChangeEvent::userUpdated);
  }
  co_return *user;
}

tk::Future<void> AuthClient::resetPasswordForEmail(std::string email, std::optional<std::string> redirectTo) {
  auto self = shared_from_this();
  std::string path = "/recover";
  if (redirectTo) path += "?redirect_to=" + encodeQueryComponent(*redirectTo);
  co_await call("POST", std::move(path), nlohmann::json{{"email", email}}, std::nullopt);
}

tk::Future<AuthResponse> AuthClient::verifyOtp(std::string email, std::string token, OtpType type) {
  // A recovery code signs the user in like the others, but its own event lets the app ask for a
  // new password.
  return signInWith("/verify", {{"type", otpTypeName(type)}, {"email", email}, {"token", token}},
                    type == OtpType::recovery ? AuthChangeEvent::passwordRecovery : AuthChangeEvent::signedIn);
}

tk::Future<void> AuthClient::signOut(SignOutScope scope) {
  auto self = shared_from_this();
  if (_session) {
    // A copy, because `_session` can change while the request is under way.
    const auto token = _session->accessToken;
    try {
      co_await call("POST", "/logout?scope=" + scopeName(scope), std::nullopt, token);
    } catch (const AuthException& e) {
      // The service no longer knew the session: it is over all the same.
      const bool gone = e.statusCode() == 401 || e.statusCode() == 403 || e.statusCode() == 404;
      // Any other failure, such as no network, leaves before the local removal, so the user stays
      // signed in and can try again.
      if (!gone) throw;
    }
  }
  // Ending the other sessions leaves this one in place, without an event. The other scopes emit
  // signedOut even when there was no session.
  if (scope != SignOutScope::others) {
    const bool hadSession = _session.has_value();
    removeSession();
    if (hadSession) tk::Log::debug("[Auth] signed out");
    emit(AuthChangeEvent::signedOut);
  }
}

// Local only: the service is not told, so its side of the session is not ended here.
void AuthClient::forgetSession() {
  if (!_session) return;
  removeSession();
  tk::Log::debug("[Auth] session forgotten on this device");
  emit(AuthChangeEvent::signedOut);
}

void AuthClient::expireAccessToken() {
  if (!_session) return;
  Session expired = *_session;
  // One second in the past makes the token count as expired. Saving it re-arms the timer with no
  // delay, so with automatic refresh on, a new token is requested right away.
  expired.expiresAt = std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count() - 1;
  saveSession(std::move(expired));
  tk::Log::debug("[Auth] access token expired on this device");
}

// Callers arriving during a refresh share its future. A second request would send the same refresh
// token again.
tk::Future<Session> AuthClient::refreshSession() {
  if (_refreshing) return *_refreshing;
  if (!_session) return tk::Future<Session>::error(AuthException::sessionMissing());
  auto refresh = runRefresh(_session->refreshToken);
  // A refresh that finished at once has already cleared `_refreshing`; storing it now would hand
  // its old result to later callers.
  if (!refresh.isDone()) _refreshing = refresh;
  return refresh;
}

tk::Future<Session> AuthClient::runRefresh(std::string refreshToken) {
  auto self = shared_from_this();
  // Whether the session refreshed is still the current one when the answer comes.
  auto stillCurrent = [&] { return _session && _session->refreshToken == refreshToken; };
  try {
    auto answer = co_await call("POST", "/token?grant_type=refresh_token",
                                nlohmann::json{{"refresh_token", refreshToken}}, std::nullopt);
    // Cleared before the event goes out, so a listener that asks for a refresh starts a new one
    // and does not join this one. The failure branches do the same before anything else.
    _refreshing.reset();
    auto session = Session::fromJson(answer, now());
    if (!session) throw AuthException("incomplete session in the answer", 200, "unexpected_failure");
    // After a sign-out or a new sign-in during the wait, the answer still goes to the caller but
    // must not replace the current state.
    if (stillCurrent()) {
      saveSession(*session);
      tk::Log::debug("[Auth] session refreshed");
      emit(AuthChangeEvent::tokenRefreshed);
    }
    co_return *session;
  } catch (const AuthException& e) {
    _refreshing.reset();
    // A retryable failure keeps the session. A refusal of a token that has since been replaced
    // must not sign out the newer session.
    if (!e.isRetryable() && stillCurrent()) {
      // The service refused this refresh token for good: the session is over.
      tk::Log::console("[Auth] session ended: {}", e.what());
      removeSession();
      emit(AuthChangeEvent::signedOut);
    }
    throw;
  } catch (...) {
    _refreshing.reset();
    throw;
  }
}

// Calls the service directly, so it works with nobody signed in and does not join a running
// refresh. The given token is exchanged for a full session before anything is stored; on failure
// the current session stays as it was.
tk::Future<Session> AuthClient::setSession(std::string refreshToken) {
  auto self = shared_from_this();
  auto answer = co_await call("POST", "/token?grant_type=refresh_token",
                              nlohmann::json{{"refresh_token", std::move(refreshToken)}}, std::nullopt);
  auto session = Session::fromJson(answer, now());
  if (!session) throw AuthException("incomplete session in the answer", 200, "unexpected_failure");
  saveSession(*session);
  emit(AuthChangeEvent::signedIn);
  co_return *session;
}

// Asks the service for the user and returns the answer without updating the stored session or
// emitting an event.
tk::Future<User> AuthClient::getUser() {
  auto self = shared_from_this();
  auto token = co_await accessToken();
  if (!token) throw AuthException::sessionMissing();
  auto answer = co_await call("GET", "/user", std::nullopt, *token);
  auto user = User::fromJson(answer);
  if (!user) throw AuthException("no user in the answer", 200, "unexpected_failure");
  co_return *user;
}

AccessTokenProvider::Now AuthClient::accessTokenNow() const {
  // Ready with no token means nobody is signed in; not ready, below, means that a refresh is due.
  if (!_session) return {true, std::nullopt};
  if (_session->expiresWithin(now(), _options.expiryMargin)) return {false, std::nullopt};
  return {true, _session->accessToken};
}

// Completes at once when signed out or while the token lasts beyond the margin. With a margin of
// 60 s, a token with 30 s left goes through a refresh first.
tk::Future<std::optional<std::string>> AuthClient::accessToken() {
  if (!_session) return tk::Future<std::optional<std::string>>::value(std::nullopt);
  if (!_session->expiresWithin(now(), _options.expiryMargin)) {
    return tk::Future<std::optional<std::string>>::value(_session->accessToken);
  }
  auto refresh = refreshSession();
  auto self = shared_from_this();
  // The client and the future are passed as parameters, not captured: parameters move into the
  // coroutine frame, while captures would die with the temporary lambda at the first wait.
  return [](std::shared_ptr<AuthClient> self, tk::Future<Session> refresh) -> tk::Future<std::optional<std::string>> {
    try {
      co_return (co_await refresh).accessToken;
    } catch (const std::exception&) {
      // Given as it is (the backend answers 401), or the anonymous key when the session ended.
      if (self->_session) co_return self->_session->accessToken;
      co_return std::nullopt;
    }
  }(std::move(self), std::move(refresh));
}

}  // namespace platform::supabase
