/*
 * Carries out the app's auth operations against Supabase and turns exceptions into failures,
 * except in `refreshSession`. Google and Apple sign-ins first obtain tokens from the provider's
 * kit, then hand them to the backend to sign in or to link. Linking and registration share one
 * fallback: when the error says the account exists, they sign in to it with the same credentials.
 * The methods that suspend hold a shared pointer to the service, so it must be owned by one.
 */
#include "app/lib/domains/main/modules/auth/infra/services/supabase_auth_service.hpp"

#include <exception>
#include <utility>

#include "app/lib/domains/main/modules/auth/domain/utils/auth_error_utils.hpp"
#include "app/lib/domains/main/modules/auth/domain/utils/auth_nonce.hpp"
#include "app/lib/domains/main/modules/auth/infra/entities/supabase_auth_user.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

using platform::supabase::AuthResponse;
using platform::supabase::IdTokenCredentials;
using platform::supabase::UserAttributes;

// The result converts to `FailureOr` of a user as well as of void, so both kinds of method can
// return it.
tl::unexpected<Failure> authFailure(std::string message, std::string code) {
  return tl::unexpected<Failure>(AuthFailure(std::move(message), std::move(code)));
}

// A response without a user is a failure even though the call did not throw. The code is
// "login_failed" for linking as well.
FailureOr<AuthUser> userFromAuthResponse(const AuthResponse& response, std::string message) {
  if (!response.user) return authFailure(std::move(message), "login_failed");
  return SupabaseAuthUser::fromSupabaseUser(*response.user);
}

// A value of the params; an empty text counts as missing.
std::optional<std::string> param(const AuthParams& params, const char* key) {
  auto it = params.find(key);
  if (it == params.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

}  // namespace

std::shared_ptr<SupabaseAuthService> SupabaseAuthService::create(Dependencies dependencies) {
  return std::make_shared<SupabaseAuthService>(std::move(dependencies));
}

// Not a coroutine: the current user is read directly and wrapped in a future that is already
// complete.
tk::Future<FailureOr<std::optional<AuthUser>>> SupabaseAuthService::fetchUser() {
  try {
    auto user = _auth().currentUser();
    // Nobody signed in is a success holding an empty optional, so callers must check both the
    // result and the optional.
    if (!user) return tk::Future<FailureOr<std::optional<AuthUser>>>::value(std::optional<AuthUser>());
    return tk::Future<FailureOr<std::optional<AuthUser>>>::value(
        std::optional<AuthUser>(SupabaseAuthUser::fromSupabaseUser(*user)));
  } catch (const std::exception& e) {
    return tk::Future<FailureOr<std::optional<AuthUser>>>::value(authFailure(e.what(), "fetch_user_failed"));
  }
}

tk::Future<FailureOr<AuthUser>> SupabaseAuthService::signUpAnonymously() {
  auto self = shared_from_this();
  try {
    auto response = co_await _auth().signInAnonymously();
    if (!response.user) co_return authFailure("User not found after anonymous signup", "signup_failed");
    co_return SupabaseAuthUser::fromSupabaseUser(*response.user);
  } catch (const std::exception& e) {
    // Uses the error's own text, untranslated, unlike the sign-in and link steps.
    co_return authFailure(e.what(), "signup_failed");
  }
}

// Only the e-mail method reads `params`; Google and Apple get their credentials from their own
// kits.
tk::Future<FailureOr<AuthUser>> SupabaseAuthService::login(AuthMethod method, AuthParams params) {
  switch (method) {
    case AuthMethod::emailPassword: return _loginWithEmailAndPassword(std::move(params));
    case AuthMethod::google: return _loginWithGoogle();
    case AuthMethod::apple: return _loginWithApple();
  }
  // Reached only by a value outside the enumerators.
  return tk::Future<FailureOr<AuthUser>>::value(authFailure("Unknown sign-in method", "login_failed"));
}

tk::Future<FailureOr<AuthUser>> SupabaseAuthService::linkIdentity(AuthMethod method, AuthParams params) {
  switch (method) {
    case AuthMethod::emailPassword: return _linkWithEmailAndPassword(std::move(params));
    case AuthMethod::google: return _linkWithGoogle();
    case AuthMethod::apple: return _linkWithApple();
  }
  return tk::Future<FailureOr<AuthUser>>::value(authFailure("Unknown sign-in method", "link_identity_failed"));
}

// Gathers two tokens from two places: the ID token from the authenticated account and the access
// token from the scope authorization. Missing either one gives a failure, so a caller that gets a
// value has both.
tk::Future<FailureOr<SupabaseAuthService::GoogleTokens>> SupabaseAuthService::_obtainGoogleOAuthTokens() {
  auto self = shared_from_this();
  try {
    auto& google = *_deps.google;
    // The kit is given its client ids on each attempt, before anything else is asked of it.
    co_await google.initialize(_deps.googleSettings.clientId, _deps.googleSettings.serverClientId);
    auto account = co_await google.authenticate({"email"});
    auto authorization = co_await google.authorizationForScopes(account, {"email"});
    if (!authorization) co_return authFailure("Google authorization is null", "login_failed");
    if (!account.authentication.idToken) co_return authFailure("Google ID token is null", "login_failed");
    co_return GoogleTokens{authorization->accessToken, *account.authentication.idToken};
  } catch (const std::exception& e) {
    tk::Log::debug("OAuth error: {}", e.what());
    // A kit error with the code "canceled" becomes the translated cancel message and keeps that
    // code, so callers can tell it from "login_failed".
    co_return tl::unexpected<Failure>(mappedAuthFailure(e, "login_failed", _deps.translate));
  }
}

tk::Future<FailureOr<SupabaseAuthService::AppleTokens>> SupabaseAuthService::_obtainAppleOAuthTokens() {
  auto self = shared_from_this();
  try {
    // A new nonce for each attempt. Apple gets only the hash, and the raw text is returned beside
    // the token because the backend needs it to check the match.
    auto nonce = AuthNonce::generate();
    auto credential =
        co_await _deps.apple->getAppleIdCredential({platform::signin::AppleIdScope::email}, nonce.hashed);
    if (!credential.identityToken) co_return authFailure("Apple ID token is null", "login_failed");
    co_return AppleTokens{*credential.identityToken, std::move(nonce.raw)};
  } catch (const std::exception& e) {
    tk::Log::debug("OAuth error: {}", e.what());
    co_return tl::unexpected<Failure>(mappedAuthFailure(e, "login_failed", _deps.translate));
  }
}

tk::Future<FailureOr<AuthUser>> SupabaseAuthService::_loginWithEmailAndPassword(AuthParams params) {
  auto self = shared_from_this();
  auto email = param(params, "email");
  auto password = param(params, "password");
  // Missing or empty values fail here, before any request is made.
  if (!email || !password) co_return authFailure("Email and password are required", "login_failed");
  try {
    auto response = co_await _auth().signInWithPassword(*email, *password);
    if (!response.user) co_return authFailure("User not found after login", "login_failed");
    co_return SupabaseAuthUser::fromSupabaseUser(*response.user);
  } catch (const std::exception& e) {
    co_return tl::unexpected<Failure>(mappedAuthFailure(e, "login_failed", _deps.translate));
  }
}

// Last step of the Google and Apple sign-ins, and also the fallback when linking finds that the
// identity is taken.
tk::Future<FailureOr<AuthUser>> SupabaseAuthService::_signInWithIdToken(IdTokenCredentials credentials,
                                                                        std::string missingUserMessage) {
  auto self = shared_from_this();
  try {
    auto response = co_await _auth().signInWithIdToken(std::move(credentials));
    co_return userFromAuthResponse(response, std::move(missingUserMessage));
  } catch (const std::exception& e) {
    co_return tl::unexpected<Failure>(mappedAuthFailure(e, "login_failed", _deps.translate));
  }
}

tk::Future<FailureOr<AuthUser>> SupabaseAuthService::_loginWithGoogle() {
  auto self = shared_from_this();
  auto tokens = co_await _obtainGoogleOAuthTokens();
  // A failure to get tokens is passed on unchanged, and the backend is not called.
  if (!tokens) co_return tl::unexpected(tokens.error());
  co_return co_await _signInWithIdToken(
      {.provider = "google", .idToken = tokens->idToken, .accessToken = tokens->accessToken},
      "User not found after Google login");
}

tk::Future<FailureOr<AuthUser>> SupabaseAuthService::_loginWithApple() {
  auto self = shared_from_this();
  auto tokens = co_await _obtainAppleOAuthTokens();
  if (!tokens) co_return tl::unexpected(tokens.error());
  // Apple's credentials carry the raw nonce and no access token, while Google's carry an access
  // token and no nonce.
  co_return co_await _signInWithIdToken(
      {.provider = "apple", .idToken = tokens->identityToken, .nonce = tokens->rawNonce},
      "User not found after Apple login");
}

// Links by setting the address and password on the account signed in now, so a success keeps that
// account.
tk::Future<FailureOr<AuthUser>> SupabaseAuthService::_linkWithEmailAndPassword(AuthParams params) {
  auto self = shared_from_this();
  auto email = param(params, "email");
  auto password = param(params, "password");
  if (!email || !password) co_return authFailure("Email and password are required", "link_identity_failed");
  // Holds the error until the handler is left, because C++ does not allow `co_await` inside a
  // catch block and the fallback sign-in has to await.
  std::optional<Failure> failure;
  try {
    auto user = co_await _auth().updateUser(UserAttributes{.email = *email, .password = *password});
    co_return SupabaseAuthUser::fromSupabaseUser(user);
  } catch (const std::exception& e) {
    // An empty `failure` after the handler means "sign in instead". With "email_exists" it stays
    // empty and the login below runs; with "weak_password" it is filled and returned; an error
    // without a code is returned as "link_identity_failed".
    if (!isExistingAccountAuthCode(readAuthErrorCode(e))) {
      failure = mappedAuthFailure(e, "link_identity_failed", _deps.translate);
    }
  }
  if (failure) co_return tl::unexpected(*failure);
  // The address has an account already: sign in to it with the same password.
  co_return co_await _loginWithEmailAndPassword(std::move(params));
}

// Works like the e-mail link: an error that means the account exists leaves `failure` empty and
// leads to the sign-in below, while other errors are returned.
tk::Future<FailureOr<AuthUser>> SupabaseAuthService::_linkWithIdToken(IdTokenCredentials credentials,
                                                                      std::string missingUserMessage) {
  auto self = shared_from_this();
  std::optional<Failure> failure;
  try {
    // Passed without a move, because the fallback sign-in needs the same credentials again.
    auto response = co_await _auth().linkIdentityWithIdToken(credentials);
    co_return userFromAuthResponse(response, missingUserMessage);
  } catch (const std::exception& e) {
    if (!isExistingAccountAuthCode(readAuthErrorCode(e))) {
      failure = mappedAuthFailure(e, "link_identity_failed", _deps.translate);
    }
  }
  if (failure) co_return tl::unexpected(*failure);
  // The identity belongs to another account: sign in to it.
  co_return co_await _signInWithIdToken(std::move(credentials), std::move(missingUserMessage));
}

tk::Future<FailureOr<AuthUser>> SupabaseAuthService::_linkWithGoogle() {
  auto self = shared_from_this();
  auto tokens = co_await _obtainGoogleOAuthTokens();
  // Without tokens there is nothing to link, so the current account stays as it is.
  if (!tokens) co_return tl::unexpected(tokens.error());
  co_return co_await _linkWithIdToken(
      {.provider = "google", .idToken = tokens->idToken, .accessToken = tokens->accessToken},
      "User not found after Google login");
}

tk::Future<FailureOr<AuthUser>> SupabaseAuthService::_linkWithApple() {
  auto self = shared_from_this();
  auto tokens = co_await _obtainAppleOAuthTokens();
  if (!tokens) co_return tl::unexpected(tokens.error());
  // The same raw nonce goes along to the link and, if that finds an existing account, to the
  // sign-in.
  co_return co_await _linkWithIdToken(
      {.provider = "apple", .idToken = tokens->identityToken, .nonce = tokens->rawNonce},
      "User not found after Apple login");
}

// Registering an address that already has an account becomes a sign-in with the given password.
// With the right password the caller gets the existing user; with a wrong one it gets the login's
// failure, such as "invalid_credentials", rather than one of the sign-up.
tk::Future<FailureOr<AuthUser>> SupabaseAuthService::registerWithEmailAndPassword(std::string email,
                                                                                  std::string password) {
  auto self = shared_from_this();
  std::optional<Failure> failure;
  try {
    // Both values are passed without a move, since the login below may need them.
    auto response = co_await _auth().signUp(email, password);
    if (!response.user) co_return authFailure("User not found after signup", "signup_failed");
    co_return SupabaseAuthUser::fromSupabaseUser(*response.user);
  } catch (const std::exception& e) {
    if (!isExistingAccountAuthCode(readAuthErrorCode(e))) {
      failure = mappedAuthFailure(e, "signup_failed", _deps.translate);
    }
  }
  if (failure) co_return tl::unexpected(*failure);
  // Reached only when the sign-up error meant that the account exists.
  co_return co_await _loginWithEmailAndPassword({{"email", email}, {"password", password}});
}

tk::Future<FailureOr<void>> SupabaseAuthService::recoverPassword(std::string email) {
  auto self = shared_from_this();
  try {
    co_await _auth().resetPasswordForEmail(std::move(email));
    // Success means only that the request did not throw; the user still has to enter the code
    // through `resetPassword`.
    co_return FailureOr<void>();
  } catch (const std::exception& e) {
    co_return authFailure(e.what(), "recover_password_failed");
  }
}

// Fixed French texts that do not go through the translator. Comparing an empty optional with a
// text gives false, so an error without a code falls through to the general message.
std::string SupabaseAuthService::resetPasswordMessage(const std::optional<std::string>& code) {
  if (code == "otp_expired") return "Le code de réinitialisation est erroné ou a expiré.";
  if (code == "same_password") return "Le nouveau mot de passe doit être différent de l'ancien";
  return "Impossible de réinitialiser le mot de passe, vérifie les informations et réessaye";
}

tk::Future<FailureOr<void>> SupabaseAuthService::resetPassword(std::string email, std::string newPassword,
                                                               std::string code) {
  auto self = shared_from_this();
  try {
    // The code has to be verified first: this opens the session whose account `updateUser` then
    // changes. If it throws, for example with "otp_expired", the password is not touched.
    co_await _auth().verifyOtp(std::move(email), std::move(code), platform::supabase::OtpType::recovery);
    co_await _auth().updateUser(UserAttributes{.password = std::move(newPassword)});
    co_return FailureOr<void>();
  } catch (const std::exception& e) {
    // The backend's code only selects the message; the failure itself carries
    // "reset_password_failed" in each case.
    co_return authFailure(resetPasswordMessage(readAuthErrorCode(e)), "reset_password_failed");
  }
}

tk::Future<FailureOr<void>> SupabaseAuthService::askEmailReset(std::string newEmail) {
  auto self = shared_from_this();
  try {
    co_await _auth().updateUser(UserAttributes{.email = std::move(newEmail)});
    co_return FailureOr<void>();
  } catch (const std::exception& e) {
    co_return tl::unexpected(Failure(e.what()));
  }
}

tk::Future<FailureOr<void>> SupabaseAuthService::resetEmail(std::string newEmail, std::string token) {
  auto self = shared_from_this();
  try {
    // The address is passed without a move here because the next call uses it again.
    co_await _auth().verifyOtp(newEmail, std::move(token), platform::supabase::OtpType::emailChange);
    co_await _auth().updateUser(UserAttributes{.email = std::move(newEmail)});
    co_return FailureOr<void>();
  } catch (const std::exception& e) {
    co_return tl::unexpected(Failure(e.what()));
  }
}

tk::Future<FailureOr<AuthUser>> SupabaseAuthService::updateUserMetadata(Json data) {
  auto self = shared_from_this();
  try {
    // Goes through text to turn the app's `Json` into the `nlohmann::json` that the attributes
    // take. It runs inside the try block, so a conversion error also ends as
    // "update_user_metadata_failed".
    auto user = co_await _auth().updateUser(UserAttributes{.data = nlohmann::json::parse(data.dump())});
    co_return SupabaseAuthUser::fromSupabaseUser(user);
  } catch (const std::exception& e) {
    co_return authFailure(e.what(), "update_user_metadata_failed");
  }
}

tk::Future<void> SupabaseAuthService::refreshSession() {
  auto self = shared_from_this();
  // No try block here, so an error reaches whoever awaits the future.
  co_await _auth().refreshSession();
}

tk::Future<FailureOr<void>> SupabaseAuthService::logout() {
  auto self = shared_from_this();
  try {
    co_await _auth().signOut();
    co_return FailureOr<void>();
  } catch (const std::exception& e) {
    co_return authFailure(e.what(), "logout_failed");
  }
}

tk::Future<FailureOr<void>> SupabaseAuthService::deleteAccount() {
  auto self = shared_from_this();
  try {
    // The procedure takes no argument from here and its result is not read; only an exception
    // counts as failure. Callers that also want the local session gone have to call `logout`
    // themselves.
    co_await _deps.client->rpc("delete_self").execute();
    co_return FailureOr<void>();
  } catch (const std::exception& e) {
    co_return authFailure(e.what(), "delete_failed");
  }
}

}  // namespace quorvel
