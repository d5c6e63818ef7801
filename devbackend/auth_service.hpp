#pragma once

#include <tl/expected.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "devbackend/auth_context.hpp"
#include "devbackend/database.hpp"
#include "devbackend/http_message.hpp"
#include "devbackend/password_hasher.hpp"
#include "devbackend/rate_limiter.hpp"
#include "toolkit/async/clock.hpp"
#include "toolkit/base/json.hpp"

namespace devbackend {

using Respond = std::function<void(HttpResponse)>;

struct AuthSettings {
  std::string anonKey;
  std::string jwtSecret;
  // Key that test identity providers sign their ID tokens with (HS256); empty turns id-token sign-in off.
  std::string idTokenKey;
  std::chrono::seconds accessTokenLifetime{3600};
  // A refresh token used again within this interval counts as a concurrent refresh, not a theft.
  std::chrono::seconds refreshReuseInterval{10};
  std::chrono::seconds otpLifetime{3600};
  std::size_t minPasswordLength = 6;
  // Mails (recovery and e-mail change codes) are appended here instead of sent.
  std::filesystem::path outbox;
  std::string issuer = "quorvel-devbackend";
};

// Why a request's credentials were refused.
enum class CredentialFailure { missingApiKey, invalidApiKey, invalidToken, expiredToken };

// /auth/v1: e-mail and password, anonymous and ID-token sign-in, sessions with
// HS256 access tokens and rotating refresh tokens, user read and update,
// recovery and one-time codes. Passwords are Argon2id hashes.
class AuthService {
 public:
  AuthService(Database& db, const tk::Clock& clock, AuthSettings settings, PasswordHasher& hasher);

  void migrate();
  void handle(const HttpRequest& request, std::string_view subpath, Respond respond);

  // The caller of a REST, storage, functions or realtime request.
  tl::expected<AuthContext, CredentialFailure> authenticate(const HttpRequest& request) const;
  tl::expected<AuthContext, CredentialFailure> verifyAccessToken(std::string_view token) const;
  [[nodiscard]] bool apiKeyMatches(std::string_view key) const;

  // Whether `caller` may take over the profile row `profileId` and whatever else
  // `owner` holds: from an account that is gone, yes; from a live anonymous one
  // only when the caller's own account names that profile; from a live account
  // with credentials, never.
  bool mayTakeOver(const AuthContext& caller, std::string_view owner, std::int64_t profileId);
  // The operator's removal of an account (a purge of stale anonymous ones): the
  // user, its identities and sessions go, its rows stay.
  void removeUser(std::string_view id);
  bool emailExists(std::string_view email);

  // For the seed: a confirmed e-mail user (nothing when the address is taken). Hashes on this thread.
  std::optional<std::string> createUserNow(std::string_view email, std::string_view password,
                                           const nlohmann::json& metadata);
  std::optional<std::string> userIdByEmail(std::string_view email);

  [[nodiscard]] const AuthSettings& settings() const { return _settings; }

 private:
  struct UserRow {
    std::string id;
    std::optional<std::string> email;
    std::optional<std::string> passwordHash;
    bool isAnonymous = false;
    std::optional<std::string> emailConfirmedAt;
    std::optional<std::string> newEmail;
    nlohmann::json userMetadata;
    nlohmann::json appMetadata;
    std::string createdAt;
    std::string updatedAt;
    std::optional<std::string> lastSignInAt;
  };

  std::optional<UserRow> loadUser(std::string_view id);
  std::optional<UserRow> loadUserByEmail(std::string_view email);
  nlohmann::ordered_json userJson(const UserRow& user);
  // A new session (or a new token in `sessionId`'s family) answered as the hosted auth does.
  HttpResponse sessionResponse(const UserRow& user, std::optional<std::string> sessionId = std::nullopt);
  std::string newRefreshToken(const std::string& sessionId, const std::string& userId);
  std::string insertUser(std::optional<std::string> email, std::optional<std::string> passwordHash, bool anonymous,
                         const nlohmann::json& metadata, const std::string& provider);
  void addIdentity(const std::string& userId, const std::string& provider, const std::string& providerId,
                   std::optional<std::string> email);
  void sendCode(const std::string& email, const std::string& userId, const std::string& type);
  std::int64_t nowMicros() const;
  std::string nowText() const;

  void signUp(const HttpRequest& request, Respond respond);
  void token(const HttpRequest& request, Respond respond);
  void passwordGrant(const nlohmann::json& body, const std::string& remote, Respond respond);
  HttpResponse refreshGrant(const nlohmann::json& body);
  HttpResponse idTokenGrant(const HttpRequest& request, const nlohmann::json& body);
  void updateUser(const HttpRequest& request, Respond respond);
  HttpResponse logout(const HttpRequest& request);
  HttpResponse recover(const HttpRequest& request);
  HttpResponse verify(const HttpRequest& request);
  tl::expected<AuthContext, HttpResponse> requireUser(const HttpRequest& request) const;

  Database& _db;
  const tk::Clock& _clock;
  AuthSettings _settings;
  PasswordHasher& _hasher;
  RateLimiter _signInLimiter{10, std::chrono::minutes{5}};
  RateLimiter _mailLimiter{5, std::chrono::minutes{15}};
  RateLimiter _verifyLimiter{10, std::chrono::minutes{15}};
  std::string _dummyHash;
};

// Error body of the auth endpoints: {code, error_code, msg}.
HttpResponse authError(int status, std::string_view errorCode, std::string_view message);

}  // namespace devbackend
