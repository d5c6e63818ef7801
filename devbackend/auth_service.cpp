/*
 * Runs a local account service over HTTP: sign-up, sign-in by password, refresh token or ID token,
 * account changes, logout and mailed codes. The sign-in paths end in sessionResponse, which ties a
 * signed access token and a refresh token to one row in auth_sessions. verifyAccessToken reads
 * that row back on each use, so revoking the session ends its access tokens before they expire.
 * Password hashing answers through callbacks, so some requests are finished later than handle
 * returns. migrate has to run first, since it creates the tables and the fallback hash that
 * passwordGrant needs.
 */
#include "devbackend/auth_service.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include <sys/stat.h>

#include "devbackend/jwt.hpp"
#include "devbackend/value_codec.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

namespace devbackend {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Addresses are stored and looked up in this form, so two spellings that differ only in case meet
// the same UNIQUE email entry. The cast to unsigned char is required because tolower is undefined
// for negative char values.
std::string lower(std::string_view text) {
  std::string out;
  for (char c : text) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) text.remove_suffix(1);
  return std::string{text};
}

bool validEmail(std::string_view email) {
  if (email.size() < 3 || email.size() > 254) return false;
  const auto at = email.find('@');
  if (at == std::string_view::npos || at == 0 || email.find('@', at + 1) != std::string_view::npos) return false;
  const auto domain = email.substr(at + 1);
  if (domain.empty() || domain.find('.') == std::string_view::npos || domain.front() == '.' || domain.back() == '.') {
    return false;
  }
  return std::none_of(email.begin(), email.end(), [](char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || std::iscntrl(static_cast<unsigned char>(c)) != 0;
  });
}

// Returns nullopt for SQL NULL and also for a value of another type, so integer columns are read
// with std::get instead. The index is not checked, which ties each call to the column order of its
// SELECT.
std::optional<std::string> text(const std::vector<SqlValue>& row, std::size_t i) {
  if (const auto* s = std::get_if<std::string>(&row[i])) return *s;
  return std::nullopt;
}

// The scheme is compared without regard to case. Seven characters are the length of the word
// bearer plus its space.
std::optional<std::string> bearer(const HttpRequest& request) {
  const auto header = request.header("authorization");
  if (!header) return std::nullopt;
  std::string_view value = *header;
  if (value.size() < 7 || !equalsIgnoreCase(value.substr(0, 7), "bearer ")) return std::nullopt;
  value.remove_prefix(7);
  return trimmed(value);
}

// A blank body counts as an empty object, which lets an anonymous sign-up come without one.
// Malformed text gives a discarded value instead of an exception, so callers have to test
// is_discarded and is_object before they read fields.
Json parseBody(const HttpRequest& request) {
  if (trimmed(request.body).empty()) return Json::object();
  return Json::parse(request.body, nullptr, false);
}

// A missing field and one of another type both read as empty, so callers need a single test for
// either.
std::string stringField(const Json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

// Some providers send the flag as the text "true".
bool emailVerified(const Json& claims) {
  const auto it = claims.find("email_verified");
  if (it == claims.end()) return false;
  return (it->is_boolean() && it->get<bool>()) || (it->is_string() && it->get<std::string>() == "true");
}

// loadUser reads these columns by position. A column added or moved here needs the same change in
// its indexes.
constexpr const char* kUserColumns =
    "id, email, encrypted_password, is_anonymous, email_confirmed_at, new_email, user_metadata, app_metadata, "
    "created_at, updated_at, last_sign_in_at";

}  // namespace

// The auth endpoints answer with code, error_code and msg, unlike ApiError; here code repeats the
// numeric HTTP status and error_code holds the text.
HttpResponse authError(int status, std::string_view errorCode, std::string_view message) {
  OrderedJson body;
  body["code"] = status;
  body["error_code"] = errorCode;
  body["msg"] = message;
  return HttpResponse::json(status, body);
}

AuthService::AuthService(Database& db, const tk::Clock& clock, AuthSettings settings, PasswordHasher& hasher)
    : _db(db), _clock(clock), _settings(std::move(settings)), _hasher(hasher) {}

// Can run at each start because existing tables are left as they are. For the same reason a column
// added to one of these statements does not reach a database that already has the table.
void AuthService::migrate() {
  // The email column is UNIQUE but may be NULL, and SQLite lets any number of NULLs share a unique
  // column, so many anonymous accounts can exist side by side. Refresh tokens and mailed codes are
  // kept as hashes only. The growing ids of auth_otps let verify pick the newest code.
  _db.exec(
      "CREATE TABLE IF NOT EXISTS auth_users (id TEXT PRIMARY KEY, email TEXT UNIQUE, encrypted_password TEXT, "
      "is_anonymous INTEGER NOT NULL DEFAULT 0, email_confirmed_at TEXT, new_email TEXT, "
      "user_metadata TEXT NOT NULL DEFAULT '{}', app_metadata TEXT NOT NULL DEFAULT '{}', created_at TEXT NOT NULL, "
      "updated_at TEXT NOT NULL, last_sign_in_at TEXT);"
      "CREATE TABLE IF NOT EXISTS auth_identities (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, provider TEXT NOT NULL, "
      "provider_id TEXT NOT NULL, email TEXT, created_at TEXT NOT NULL, UNIQUE (provider, provider_id));"
      "CREATE TABLE IF NOT EXISTS auth_sessions (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, created_at TEXT NOT NULL, "
      "revoked INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE IF NOT EXISTS auth_refresh_tokens (id INTEGER PRIMARY KEY AUTOINCREMENT, "
      "token_hash TEXT NOT NULL UNIQUE, session_id TEXT NOT NULL, user_id TEXT NOT NULL, "
      "revoked INTEGER NOT NULL DEFAULT 0, revoked_at_us INTEGER, created_at TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS auth_refresh_tokens_session ON auth_refresh_tokens (session_id);"
      "CREATE TABLE IF NOT EXISTS auth_otps (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL, "
      "user_id TEXT NOT NULL, type TEXT NOT NULL, code_hash TEXT NOT NULL, expires_at_us INTEGER NOT NULL, "
      "attempts INTEGER NOT NULL DEFAULT 0, used INTEGER NOT NULL DEFAULT 0);");
  // The hash of a random value that is not kept, for passwordGrant to check against when there is
  // no real hash.
  _dummyHash = PasswordHasher::hashNow(tk::uuidV4());
}

// Expiry and reuse windows are compared as whole microseconds, while nowText supplies the readable
// timestamps of the other columns.
std::int64_t AuthService::nowMicros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(_clock.now().time_since_epoch()).count();
}

std::string AuthService::nowText() const { return ValueCodec::formatTimestamp(_clock.now()); }

// With no key configured nothing matches; without the first test an empty key from the caller
// would equal the empty setting.
bool AuthService::apiKeyMatches(std::string_view key) const {
  return !_settings.anonKey.empty() && Jwt::constantTimeEquals(key, _settings.anonKey);
}

// Checks signature, expiry and role from the token itself, then asks the database whether session
// and user still exist. Expiry is reported apart from the other failures, so a client can tell
// when a refresh is enough.
tl::expected<AuthContext, CredentialFailure> AuthService::verifyAccessToken(std::string_view token) const {
  // The anon key in place of a token means that nobody is signed in, so the result is an anonymous
  // context and not an error.
  if (apiKeyMatches(token)) return AuthContext{};
  auto claims = Jwt::verify(token, _settings.jwtSecret);
  if (!claims) return tl::unexpected(CredentialFailure::invalidToken);
  const auto exp = claims->find("exp");
  if (exp == claims->end() || !exp->is_number()) return tl::unexpected(CredentialFailure::invalidToken);
  const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(_clock.now().time_since_epoch()).count();
  // A token is already expired in the second that exp names: with exp 1000 it passes at 999 and
  // fails at 1000.
  if (exp->get<std::int64_t>() <= nowSeconds) return tl::unexpected(CredentialFailure::expiredToken);
  if (claims->value("role", "") != "authenticated") return tl::unexpected(CredentialFailure::invalidToken);
  const std::string sessionId = claims->value("session_id", "");
  const std::string subject = claims->value("sub", "");
  // A signed-out session or a deleted user ends every token issued for it.
  const auto rows = _db.query(
      "SELECT u.id, u.email, u.is_anonymous, u.user_metadata FROM auth_sessions s JOIN auth_users u ON u.id = s.user_id "
      "WHERE s.id = ? AND s.revoked = 0 AND u.id = ?",
      {SqlValue{sessionId}, SqlValue{subject}});
  if (rows.empty()) return tl::unexpected(CredentialFailure::invalidToken);
  AuthContext auth;
  auth.role = AuthContext::Role::authenticated;
  auth.userId = subject;
  auth.sessionId = sessionId;
  // Address, anonymous flag and metadata come from the account row and not from the claims, so a
  // change shows up at once under tokens issued before it.
  auth.email = text(rows.front(), 1).value_or("");
  auth.isAnonymous = std::get<std::int64_t>(rows.front()[2]) != 0;
  auth.userMetadata = Json::parse(text(rows.front(), 3).value_or("{}"), nullptr, false);
  auth.expiresAt = exp->get<std::int64_t>();
  return auth;
}

// The API key is required even when a bearer token is present, and is looked for in the header
// before the query string. A request with a good key and no bearer token is an anonymous caller,
// not a failure.
tl::expected<AuthContext, CredentialFailure> AuthService::authenticate(const HttpRequest& request) const {
  auto key = request.header("apikey");
  if (!key) key = request.queryValue("apikey");
  if (!key) return tl::unexpected(CredentialFailure::missingApiKey);
  if (!apiKeyMatches(*key)) return tl::unexpected(CredentialFailure::invalidApiKey);
  const auto token = bearer(request);
  if (!token) return AuthContext{};
  return verifyAccessToken(*token);
}

// Turns each credential failure into its HTTP answer: 401 for an expired token or a bad API key,
// 403 for a token that cannot be accepted.
tl::expected<AuthContext, HttpResponse> AuthService::requireUser(const HttpRequest& request) const {
  auto auth = authenticate(request);
  if (!auth) {
    if (auth.error() == CredentialFailure::expiredToken) {
      return tl::unexpected(authError(401, "bad_jwt", "invalid JWT: token is expired"));
    }
    if (auth.error() == CredentialFailure::missingApiKey || auth.error() == CredentialFailure::invalidApiKey) {
      return tl::unexpected(authError(401, "no_authorization", "Invalid API key"));
    }
    return tl::unexpected(authError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature"));
  }
  // Refuses callers without an account. An anonymous account has a user id and passes, so it can
  // use the endpoints that call this.
  if (!auth->isUser()) return tl::unexpected(authError(401, "no_authorization", "This endpoint requires a Bearer token"));
  return *auth;
}

// The one place that maps an account row to UserRow; nullopt means that no such id exists. Callers
// load again after an UPDATE, because a UserRow does not follow the database.
std::optional<AuthService::UserRow> AuthService::loadUser(std::string_view id) {
  const auto rows = _db.query(fmt::format("SELECT {} FROM auth_users WHERE id = ?", kUserColumns), {SqlValue{std::string{id}}});
  if (rows.empty()) return std::nullopt;
  const auto& row = rows.front();
  UserRow user;
  user.id = *text(row, 0);
  user.email = text(row, 1);
  user.passwordHash = text(row, 2);
  user.isAnonymous = std::get<std::int64_t>(row[3]) != 0;
  user.emailConfirmedAt = text(row, 4);
  user.newEmail = text(row, 5);
  // Stored text that does not parse gives a discarded value instead of an exception, which is why
  // users of the metadata test is_object first.
  user.userMetadata = Json::parse(text(row, 6).value_or("{}"), nullptr, false);
  user.appMetadata = Json::parse(text(row, 7).value_or("{}"), nullptr, false);
  user.createdAt = text(row, 8).value_or("");
  user.updatedAt = text(row, 9).value_or("");
  user.lastSignInAt = text(row, 10);
  return user;
}

// Lowercases the address but does not trim it. Only the id is fetched here, so that the column
// mapping stays in loadUser.
std::optional<AuthService::UserRow> AuthService::loadUserByEmail(std::string_view email) {
  const auto rows = _db.query("SELECT id FROM auth_users WHERE email = ?", {SqlValue{lower(email)}});
  if (rows.empty()) return std::nullopt;
  return loadUser(std::get<std::string>(rows.front()[0]));
}

std::optional<std::string> AuthService::userIdByEmail(std::string_view email) {
  auto user = loadUserByEmail(email);
  if (!user) return std::nullopt;
  return user->id;
}

bool AuthService::emailExists(std::string_view email) { return loadUserByEmail(trimmed(email)).has_value(); }

// Builds the account object that clients see, with identities read fresh from their table. The
// password hash is deliberately not among the fields, and a new UserRow field appears only if it
// is added here.
OrderedJson AuthService::userJson(const UserRow& user) {
  OrderedJson identities = OrderedJson::array();
  std::vector<std::string> providers;
  for (const auto& row : _db.query(
           "SELECT id, provider, provider_id, email, created_at FROM auth_identities WHERE user_id = ? ORDER BY created_at",
           {SqlValue{user.id}})) {
    OrderedJson identity;
    identity["identity_id"] = *text(row, 0);
    identity["id"] = *text(row, 2);
    identity["user_id"] = user.id;
    identity["identity_data"] = OrderedJson{{"email", text(row, 3) ? OrderedJson(*text(row, 3)) : OrderedJson()},
                                            {"sub", *text(row, 2)}};
    identity["provider"] = *text(row, 1);
    identity["created_at"] = *text(row, 4);
    identity["updated_at"] = *text(row, 4);
    providers.push_back(*text(row, 1));
    identities.push_back(std::move(identity));
  }
  OrderedJson json;
  json["id"] = user.id;
  json["aud"] = "authenticated";
  json["role"] = "authenticated";
  json["email"] = user.email.value_or("");
  json["email_confirmed_at"] = user.emailConfirmedAt ? OrderedJson(*user.emailConfirmedAt) : OrderedJson();
  if (user.newEmail) json["new_email"] = *user.newEmail;
  json["phone"] = "";
  json["confirmed_at"] = user.emailConfirmedAt ? OrderedJson(*user.emailConfirmedAt) : OrderedJson();
  json["last_sign_in_at"] = user.lastSignInAt ? OrderedJson(*user.lastSignInAt) : OrderedJson();
  OrderedJson app = OrderedJson::object();
  // The oldest identity names the main provider: an account that began with email and later linked
  // another one reports email, and lists both under providers. Without identities the anonymous
  // flag decides.
  app["provider"] = providers.empty() ? (user.isAnonymous ? "anonymous" : "email") : providers.front();
  app["providers"] = providers;
  json["app_metadata"] = app;
  json["user_metadata"] = user.userMetadata.is_object() ? OrderedJson(user.userMetadata) : OrderedJson::object();
  json["identities"] = identities;
  json["created_at"] = user.createdAt;
  json["updated_at"] = user.updatedAt;
  json["is_anonymous"] = user.isAnonymous;
  return json;
}

// The plain token exists only in the return value; the table gets its SHA-256, and refreshGrant
// hashes what a client presents to find the row. A fast hash is enough here because 32 random
// bytes cannot be guessed the way a password can.
std::string AuthService::newRefreshToken(const std::string& sessionId, const std::string& userId) {
  const auto bytes = tk::randomBytes(32);
  const std::string token = tk::base64UrlEncode(std::span<const std::uint8_t>{bytes});
  _db.run("INSERT INTO auth_refresh_tokens (token_hash, session_id, user_id, created_at) VALUES (?, ?, ?, ?)",
          {SqlValue{tk::sha256Hex(token)}, SqlValue{sessionId}, SqlValue{userId}, SqlValue{nowText()}});
  return token;
}

// Issues the token pair for an account. Without a session id it opens a session and records the
// sign-in; with one, as in refreshGrant, it continues that session, so last_sign_in_at stays and
// the new refresh token joins the same family.
HttpResponse AuthService::sessionResponse(const UserRow& userIn, std::optional<std::string> sessionId) {
  if (!sessionId) {
    sessionId = tk::uuidV4();
    _db.run("INSERT INTO auth_sessions (id, user_id, created_at) VALUES (?, ?, ?)",
            {SqlValue{*sessionId}, SqlValue{userIn.id}, SqlValue{nowText()}});
    _db.run("UPDATE auth_users SET last_sign_in_at = ? WHERE id = ?", {SqlValue{nowText()}, SqlValue{userIn.id}});
  }
  // Loaded again so that the claims and the user object show last_sign_in_at and whatever the
  // caller has just updated, not the older copy passed in.
  const auto user = loadUser(userIn.id).value_or(userIn);
  const std::string refresh = newRefreshToken(*sessionId, user.id);
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(_clock.now().time_since_epoch()).count();
  // Seconds since the epoch, as JWT expects: at 1000 with a lifetime of 3600 the token ends at
  // 4600. The body repeats the same value, so client and token agree.
  const auto expiresAt = now + _settings.accessTokenLifetime.count();
  Json claims;
  claims["aud"] = "authenticated";
  claims["exp"] = expiresAt;
  claims["iat"] = now;
  claims["iss"] = _settings.issuer;
  claims["sub"] = user.id;
  claims["email"] = user.email.value_or("");
  claims["phone"] = "";
  claims["app_metadata"] = Json::object();
  claims["user_metadata"] = user.userMetadata.is_object() ? user.userMetadata : Json::object();
  claims["role"] = "authenticated";
  claims["aal"] = "aal1";
  // verifyAccessToken finds the session through this claim and refuses a token whose session it
  // cannot find.
  claims["session_id"] = *sessionId;
  claims["is_anonymous"] = user.isAnonymous;
  OrderedJson body;
  body["access_token"] = Jwt::sign(claims, _settings.jwtSecret);
  body["token_type"] = "bearer";
  body["expires_in"] = _settings.accessTokenLifetime.count();
  body["expires_at"] = expiresAt;
  body["refresh_token"] = refresh;
  body["user"] = userJson(user);
  return HttpResponse::json(200, body);
}

// Writes the account row and, when a provider is given, its first identity. The email has to
// arrive trimmed and lowercased, because loadUserByEmail searches for the lowercase form; an
// address already in use breaks the UNIQUE column.
std::string AuthService::insertUser(std::optional<std::string> email, std::optional<std::string> passwordHash,
                                    bool anonymous, const Json& metadata, const std::string& provider) {
  const std::string id = tk::uuidV4();
  const std::string now = nowText();
  _db.run(
      "INSERT INTO auth_users (id, email, encrypted_password, is_anonymous, email_confirmed_at, user_metadata, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {SqlValue{id}, email ? SqlValue{*email} : SqlValue{}, passwordHash ? SqlValue{*passwordHash} : SqlValue{},
       SqlValue{std::int64_t{anonymous ? 1 : 0}}, email ? SqlValue{now} : SqlValue{},
       SqlValue{metadata.is_object() ? metadata.dump() : std::string{"{}"}}, SqlValue{now}, SqlValue{now}});
  // An email identity uses the account's own id as its provider id. An empty provider adds no
  // identity, which suits anonymous accounts and lets idTokenGrant add one with the real subject.
  if (!provider.empty()) addIdentity(id, provider, provider == "email" ? id : std::string{}, email);
  return id;
}

// An empty provider id is replaced by the user id. The pair of provider and provider id is UNIQUE,
// so callers look for an existing identity before they add one.
void AuthService::addIdentity(const std::string& userId, const std::string& provider, const std::string& providerId,
                              std::optional<std::string> email) {
  _db.run("INSERT INTO auth_identities (id, user_id, provider, provider_id, email, created_at) VALUES (?, ?, ?, ?, ?, ?)",
          {SqlValue{tk::uuidV4()}, SqlValue{userId}, SqlValue{provider},
           SqlValue{providerId.empty() ? userId : providerId}, email ? SqlValue{*email} : SqlValue{},
           SqlValue{nowText()}});
}

// Creates an account without an HTTP request and hashes the password directly instead of through a
// callback, so the caller waits for the hash. Returns nullopt for a malformed or already
// registered address.
std::optional<std::string> AuthService::createUserNow(std::string_view email, std::string_view password,
                                                      const Json& metadata) {
  const std::string address = lower(trimmed(email));
  if (!validEmail(address) || loadUserByEmail(address)) return std::nullopt;
  return insertUser(address, PasswordHasher::hashNow(password), false, metadata, "email");
}

// Makes a six-digit code, replaces earlier open codes of the same address and type, and writes the
// new one to the outbox. The address is passed separately from the account because an email change
// sends to the new address, not the stored one.
void AuthService::sendCode(const std::string& email, const std::string& userId, const std::string& type) {
  const auto bytes = tk::randomBytes(4);
  // Four bytes form one 32-bit number, and the remainder by a million gives the code: bytes 00 0F
  // 42 47 are 1000007, which leaves 7 and prints as 000007. The zero padding matters, because
  // verify compares the hash of the full text.
  const std::uint32_t number = (static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
                                static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3]) %
                               1000000U;
  const std::string code = fmt::format("{:06}", number);
  // Closes earlier codes, so asking again leaves one open code per address and type.
  _db.run("UPDATE auth_otps SET used = 1 WHERE email = ? AND type = ? AND used = 0", {SqlValue{email}, SqlValue{type}});
  _db.run("INSERT INTO auth_otps (email, user_id, type, code_hash, expires_at_us) VALUES (?, ?, ?, ?, ?)",
          {SqlValue{email}, SqlValue{userId}, SqlValue{type}, SqlValue{tk::sha256Hex(code)},
           SqlValue{nowMicros() + std::chrono::duration_cast<std::chrono::microseconds>(_settings.otpLifetime).count()}});
  // The code is a credential: it goes to the outbox file (owner-only), not to the log.
  if (!_settings.outbox.empty()) {
    // Has to be asked before the stream opens, since opening for append creates the file. The mode
    // is set only on a new file and before the code is written to it.
    const bool existed = std::filesystem::exists(_settings.outbox);
    std::ofstream out(_settings.outbox, std::ios::app);
    if (!existed) ::chmod(_settings.outbox.c_str(), 0600);
    out << nowText() << " to: " << email << " subject: " << type << " code: " << code << "\n";
  }
  tk::Log::console("[mail] {} code for {} written to {}", type, email, _settings.outbox.string());
}

// Chooses by sub-path and method together, so a known sub-path with another method gets the same
// 404 as an unknown one. signUp, token and updateUser take over respond because a password hash
// may finish later; the other endpoints return their answer and it is sent from here.
void AuthService::handle(const HttpRequest& request, std::string_view subpath, Respond respond) {
  try {
    if (subpath == "signup" && request.method == "POST") return signUp(request, std::move(respond));
    if (subpath == "token" && request.method == "POST") return token(request, std::move(respond));
    if (subpath == "user" && request.method == "GET") {
      auto auth = requireUser(request);
      if (!auth) return respond(auth.error());
      auto user = loadUser(auth->userId);
      if (!user) return respond(authError(404, "user_not_found", "User not found"));
      return respond(HttpResponse::json(200, userJson(*user)));
    }
    if (subpath == "user" && request.method == "PUT") return updateUser(request, std::move(respond));
    if (subpath == "logout" && request.method == "POST") return respond(logout(request));
    if (subpath == "recover" && request.method == "POST") return respond(recover(request));
    if (subpath == "verify" && request.method == "POST") return respond(verify(request));
    if (subpath == "settings" && request.method == "GET") {
      return respond(HttpResponse::json(
          200, OrderedJson{{"external", {{"email", true}, {"anonymous_users", true}}}, {"mailer_autoconfirm", true}}));
    }
    if (subpath == "health" && request.method == "GET") {
      return respond(HttpResponse::json(200, OrderedJson{{"name", "auth"}, {"description", "local auth"}}));
    }
    respond(authError(404, "not_found", "Not found"));
  } catch (const DatabaseError& error) {
    tk::Log::console("[auth] database error: {}", error.what());
    respond(authError(500, "unexpected_failure", "Unexpected failure"));
  }
}

// Creates either an anonymous account or one with email and password, and signs it in at once. The
// cheap checks run before the hash, so a request that is going to be refused does not cost one.
void AuthService::signUp(const HttpRequest& request, Respond respond) {
  const Json body = parseBody(request);
  if (body.is_discarded() || !body.is_object()) return respond(authError(400, "bad_json", "Could not parse request body as JSON"));
  const std::string email = lower(trimmed(stringField(body, "email")));
  const std::string password = stringField(body, "password");
  const Json metadata = body.contains("data") && body["data"].is_object() ? body["data"] : Json::object();
  // Neither field means an anonymous account, stored without address, password or identity. A
  // password without an email does not count as anonymous and gets the error below.
  if (email.empty() && password.empty()) {
    const std::string id = insertUser(std::nullopt, std::nullopt, true, metadata, "");
    return respond(sessionResponse(*loadUser(id)));
  }
  if (email.empty()) return respond(authError(400, "validation_failed", "To signup, please provide your email"));
  if (!validEmail(email)) {
    return respond(authError(400, "email_address_invalid", "Unable to validate email address: invalid format"));
  }
  if (password.size() < _settings.minPasswordLength) {
    return respond(authError(422, "weak_password",
                             fmt::format("Password should be at least {} characters.", _settings.minPasswordLength)));
  }
  if (loadUserByEmail(email)) return respond(authError(422, "user_already_exists", "User already registered"));
  // Email and metadata are copied into the callback because request and body belong to this call
  // and may be gone when the hash is ready. Only this is held as a pointer, so the service has to
  // outlive pending hashes.
  _hasher.hash(password, [this, email, metadata, respond = std::move(respond)](std::string hash) {
    try {
      // The address may have been taken while the hash was computed.
      if (loadUserByEmail(email)) return respond(authError(422, "user_already_exists", "User already registered"));
      const std::string id = insertUser(email, hash, false, metadata, "email");
      respond(sessionResponse(*loadUser(id)));
    } catch (const DatabaseError&) {
      respond(authError(422, "user_already_exists", "User already registered"));
    }
  });
}

// The grant type comes from the query string and the remaining fields from the JSON body. Only the
// password grant needs respond itself, because it waits for the hash check.
void AuthService::token(const HttpRequest& request, Respond respond) {
  const Json body = parseBody(request);
  if (body.is_discarded() || !body.is_object()) return respond(authError(400, "bad_json", "Could not parse request body as JSON"));
  const auto grant = request.queryValue("grant_type").value_or("");
  if (grant == "password") return passwordGrant(body, request.remoteAddress, std::move(respond));
  if (grant == "refresh_token") return respond(refreshGrant(body));
  if (grant == "id_token") return respond(idTokenGrant(request, body));
  respond(authError(400, "validation_failed", "unsupported_grant_type"));
}

// Looks up the account, checks the password through the hasher and opens a new session. The
// callback may run after handle has returned, outside its catch, so it handles database errors
// itself.
void AuthService::passwordGrant(const Json& body, const std::string& remote, Respond respond) {
  const std::string email = lower(trimmed(stringField(body, "email")));
  const std::string password = stringField(body, "password");
  if (email.empty() || password.empty()) {
    return respond(authError(400, "validation_failed", "missing email or phone"));
  }
  // The key joins address and remote, so attempts from one place do not use up the allowance of
  // the same address elsewhere. It is asked before the lookup and the hash, so a refused attempt
  // costs neither.
  if (!_signInLimiter.allow(email + "|" + remote, _clock.now())) {
    return respond(authError(429, "over_request_rate_limit", "Request rate limit reached"));
  }
  auto user = loadUserByEmail(email);
  // Unknown addresses cost the same hash check, so timing does not tell them apart.
  const std::string hash = user && user->passwordHash ? *user->passwordHash : _dummyHash;
  _hasher.verify(hash, password, [this, user, respond = std::move(respond)](bool ok) {
    try {
      // A match against the fallback hash must not sign anyone in, so the account and its password
      // are tested again beside ok. All three cases get the same answer.
      if (!ok || !user || !user->passwordHash) {
        return respond(authError(400, "invalid_credentials", "Invalid login credentials"));
      }
      respond(sessionResponse(*user));
    } catch (const DatabaseError&) {
      respond(authError(500, "unexpected_failure", "Unexpected failure"));
    }
  });
}

// Exchanges a refresh token for a new pair in the same session and retires the old one. A retired
// token is accepted again for a short interval, so a client that lost the answer or refreshed
// twice at once is not thrown out; after that its return ends the session.
HttpResponse AuthService::refreshGrant(const Json& body) {
  const std::string token = stringField(body, "refresh_token");
  if (token.empty()) return authError(400, "validation_failed", "refresh_token required");
  const auto rows = _db.query(
      "SELECT t.id, t.session_id, t.user_id, t.revoked, t.revoked_at_us, s.revoked FROM auth_refresh_tokens t "
      "JOIN auth_sessions s ON s.id = t.session_id WHERE t.token_hash = ?",
      {SqlValue{tk::sha256Hex(token)}});
  if (rows.empty()) return authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  const auto& row = rows.front();
  const auto tokenId = std::get<std::int64_t>(row[0]);
  const std::string sessionId = std::get<std::string>(row[1]);
  const std::string userId = std::get<std::string>(row[2]);
  // Checked before the token's own state, so a session that was signed out gets this answer
  // whatever has happened to the token.
  if (std::get<std::int64_t>(row[5]) != 0) {
    return authError(400, "session_not_found", "Invalid Refresh Token: Session Expired (Revoked by Newer Login)");
  }
  // Retiring the old token and storing the new one are committed together, so that one is not kept
  // without the other.
  Database::Transaction transaction{_db};
  if (std::get<std::int64_t>(row[3]) != 0) {
    // A token retired without a recorded time counts as retired at 0, the start of 1970, and so
    // lies far outside any usual interval.
    const auto revokedAt = std::holds_alternative<std::int64_t>(row[4]) ? std::get<std::int64_t>(row[4]) : 0;
    const auto interval = std::chrono::duration_cast<std::chrono::microseconds>(_settings.refreshReuseInterval).count();
    // With an interval of 10 seconds and a token retired at 100, a return at 105 or exactly 110
    // still gets a new pair, while one at 111 ends the session.
    if (nowMicros() - revokedAt > interval) {
      // A rotated token came back: someone holds a copy. End the whole family.
      _db.run("UPDATE auth_sessions SET revoked = 1 WHERE id = ?", {SqlValue{sessionId}});
      _db.run("UPDATE auth_refresh_tokens SET revoked = 1 WHERE session_id = ?", {SqlValue{sessionId}});
      // The commit is needed before this error return, or the revocation just written would not
      // last.
      transaction.commit();
      tk::Log::console("[auth] refresh token reused; session {} revoked", sessionId);
      return authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
    }
  } else {
    // The time is written on first use only. A repeat inside the interval leaves it alone, so
    // repeats cannot stretch the window.
    _db.run("UPDATE auth_refresh_tokens SET revoked = 1, revoked_at_us = ? WHERE id = ?",
            {SqlValue{nowMicros()}, SqlValue{tokenId}});
  }
  auto user = loadUser(userId);
  if (!user) return authError(400, "user_not_found", "User not found");
  auto response = sessionResponse(*user, sessionId);
  transaction.commit();
  return response;
}

// Signs in with a token issued by an outside provider. After the token checks there are four ways
// on: link the identity to the caller's account, sign in to the account that already has it, join
// an account with the same address, or create a new one.
HttpResponse AuthService::idTokenGrant(const HttpRequest& request, const Json& body) {
  const std::string provider = stringField(body, "provider");
  const std::string idToken = stringField(body, "id_token");
  // Without a configured key no ID token can be checked, so the whole grant is switched off before
  // the token is looked at.
  if (_settings.idTokenKey.empty()) {
    return authError(400, "provider_disabled", "Sign in with ID tokens is not enabled on this server");
  }
  if (provider.empty() || idToken.empty()) return authError(400, "validation_failed", "provider and id_token required");
  auto claims = Jwt::verify(idToken, _settings.idTokenKey);
  if (!claims) return authError(400, "bad_oauth_callback", "Bad ID token");
  const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(_clock.now().time_since_epoch()).count();
  if (!claims->contains("exp") || !(*claims)["exp"].is_number() || (*claims)["exp"].get<std::int64_t>() <= nowSeconds) {
    return authError(400, "bad_oauth_callback", "ID token has expired");
  }
  const std::string subject = claims->value("sub", "");
  if (subject.empty()) return authError(400, "bad_oauth_callback", "ID token has no subject");
  const std::string nonce = stringField(body, "nonce");
  if (!nonce.empty()) {
    // The app sends the raw nonce and the provider signs its hash: a token carrying the
    // raw value (or none) was not made for this request.
    const auto claimed = claims->find("nonce");
    if (claimed == claims->end() || !claimed->is_string() || claimed->get<std::string>() != tk::sha256Hex(nonce)) {
      return authError(400, "bad_oauth_callback", "Nonces mismatch");
    }
  }
  const std::string email = lower(trimmed(claims->value("email", "")));
  // The account is found by provider and subject and not by address, so it is still found after
  // the user changes their address at the provider.
  const auto identity = _db.query("SELECT user_id FROM auth_identities WHERE provider = ? AND provider_id = ?",
                                  {SqlValue{provider}, SqlValue{subject}});
  const bool link = body.contains("link_identity") && body["link_identity"].is_boolean() && body["link_identity"].get<bool>();
  // Linking needs a signed-in caller, who may be an anonymous account. That is how such an account
  // keeps its id and data when it becomes permanent.
  if (link) {
    auto auth = requireUser(request);
    if (!auth) return auth.error();
    if (!identity.empty()) {
      if (std::get<std::string>(identity.front()[0]) != auth->userId) {
        return authError(422, "identity_already_exists", "Identity is already linked to another user");
      }
      // The identity already belongs to the caller, so asking for the link again adds nothing and
      // simply opens another session.
      return sessionResponse(*loadUser(auth->userId));
    }
    addIdentity(auth->userId, provider, subject, email.empty() ? std::nullopt : std::optional{email});
    auto user = loadUser(auth->userId);
    // The account takes the token's address as confirmed only when the provider vouches for it.
    if (user && !user->email && !email.empty() && emailVerified(*claims) && !loadUserByEmail(email)) {
      _db.run("UPDATE auth_users SET email = ?, email_confirmed_at = ? WHERE id = ?",
              {SqlValue{email}, SqlValue{nowText()}, SqlValue{auth->userId}});
    }
    // The account stops being anonymous even if it took no address, because the linked identity
    // now gives it a way to sign in again.
    _db.run("UPDATE auth_users SET is_anonymous = 0, updated_at = ? WHERE id = ?",
            {SqlValue{nowText()}, SqlValue{auth->userId}});
    return sessionResponse(*loadUser(auth->userId));
  }
  if (!identity.empty()) return sessionResponse(*loadUser(std::get<std::string>(identity.front()[0])));
  if (!email.empty()) {
    if (auto existing = loadUserByEmail(email)) {
      // Only a provider that vouches for the address may join an existing account.
      if (!emailVerified(*claims)) {
        return authError(422, "email_exists",
                         "A user with this email address has already been registered; the ID token's email is not verified");
      }
      addIdentity(existing->id, provider, subject, email);
      return sessionResponse(*existing);
    }
  }
  const std::string id =
      insertUser(email.empty() ? std::nullopt : std::optional{email}, std::nullopt, false, Json::object(), "");
  // insertUser got an empty provider above, so this is the account's first identity and carries
  // the provider's subject rather than the account id.
  addIdentity(id, provider, subject, email.empty() ? std::nullopt : std::optional{email});
  return sessionResponse(*loadUser(id));
}

// Applies metadata, email and password in that order, each optional and each stored before the
// next is looked at. The answer is the account as it stands afterwards.
void AuthService::updateUser(const HttpRequest& request, Respond respond) {
  auto auth = requireUser(request);
  if (!auth) return respond(auth.error());
  const Json body = parseBody(request);
  if (body.is_discarded() || !body.is_object()) return respond(authError(400, "bad_json", "Could not parse request body as JSON"));
  auto user = loadUser(auth->userId);
  if (!user) return respond(authError(404, "user_not_found", "User not found"));

  if (body.contains("data") && body["data"].is_object()) {
    // Merges into the stored metadata instead of replacing it, and null removes a key: stored a=1,
    // b=2 with b=null, c=3 sent leaves a=1, c=3.
    Json metadata = user->userMetadata.is_object() ? user->userMetadata : Json::object();
    for (const auto& [key, value] : body["data"].items()) {
      if (value.is_null()) metadata.erase(key);
      else metadata[key] = value;
    }
    _db.run("UPDATE auth_users SET user_metadata = ?, updated_at = ? WHERE id = ?",
            {SqlValue{metadata.dump()}, SqlValue{nowText()}, SqlValue{user->id}});
  }
  const std::string email = lower(trimmed(stringField(body, "email")));
  // Sending the current address again is no change, so a client may send its whole form without
  // setting off a mail.
  if (!email.empty() && email != user->email.value_or("")) {
    if (!validEmail(email)) {
      return respond(authError(400, "email_address_invalid", "Unable to validate email address: invalid format"));
    }
    if (loadUserByEmail(email)) {
      return respond(authError(422, "email_exists", "A user with this email address has already been registered"));
    }
    if (!user->email) {
      // An anonymous account takes its first address directly (mails are confirmed here).
      _db.run("UPDATE auth_users SET email = ?, email_confirmed_at = ?, is_anonymous = 0, updated_at = ? WHERE id = ?",
              {SqlValue{email}, SqlValue{nowText()}, SqlValue{nowText()}, SqlValue{user->id}});
      // The email identity uses the account id as its provider id, so a second one for the same
      // account would break the UNIQUE pair.
      if (_db.query("SELECT 1 FROM auth_identities WHERE user_id = ? AND provider = 'email'", {SqlValue{user->id}})
              .empty()) {
        addIdentity(user->id, "email", user->id, email);
      }
    } else {
      // An account that has an address keeps it for now: the new one waits in new_email, and the
      // code goes to the new address, so only someone who can read mail there can finish the
      // change in verify.
      _db.run("UPDATE auth_users SET new_email = ?, updated_at = ? WHERE id = ?",
              {SqlValue{email}, SqlValue{nowText()}, SqlValue{user->id}});
      sendCode(email, user->id, "email_change");
    }
  }
  const std::string password = stringField(body, "password");
  if (password.empty()) return respond(HttpResponse::json(200, userJson(*loadUser(user->id))));
  if (password.size() < _settings.minPasswordLength) {
    return respond(authError(422, "weak_password",
                             fmt::format("Password should be at least {} characters.", _settings.minPasswordLength)));
  }
  const std::string userId = user->id;
  // Serves both as the callback of the check against the old password and as a direct call when
  // there is none. It holds a copy of respond, because a further copy goes on into the hash
  // callback.
  const auto storePassword = [this, userId, password, respond](bool same) {
    if (same) {
      return respond(authError(422, "same_password", "New password should be different from the old password."));
    }
    _hasher.hash(password, [this, userId, respond](std::string hash) {
      try {
        // A password alone gives no way to sign in, since passwordGrant looks accounts up by
        // address. So an account without an email stays anonymous, and one with an email becomes a
        // regular account.
        _db.run("UPDATE auth_users SET encrypted_password = ?, is_anonymous = CASE WHEN email IS NULL THEN is_anonymous "
                "ELSE 0 END, updated_at = ? WHERE id = ?",
                {SqlValue{hash}, SqlValue{nowText()}, SqlValue{userId}});
        auto updated = loadUser(userId);
        if (!updated) return respond(authError(404, "user_not_found", "User not found"));
        respond(HttpResponse::json(200, userJson(*updated)));
      } catch (const DatabaseError&) {
        respond(authError(500, "unexpected_failure", "Unexpected failure"));
      }
    });
  };
  // The old hash cannot be compared with the new password as text, so the hasher has to check
  // whether the two are the same.
  if (user->passwordHash) {
    _hasher.verify(*user->passwordHash, password, storePassword);
  } else {
    storePassword(false);
  }
}

// Revokes the caller's own session, all the others, or all of them. The access tokens of those
// sessions stop as well, because verifyAccessToken looks for a session that is not revoked.
HttpResponse AuthService::logout(const HttpRequest& request) {
  auto auth = requireUser(request);
  if (!auth) return auth.error();
  const auto scope = request.queryValue("scope").value_or("global");
  if (scope == "local") {
    _db.run("UPDATE auth_sessions SET revoked = 1 WHERE id = ?", {SqlValue{auth->sessionId}});
  } else if (scope == "others") {
    _db.run("UPDATE auth_sessions SET revoked = 1 WHERE user_id = ? AND id <> ?",
            {SqlValue{auth->userId}, SqlValue{auth->sessionId}});
  } else {
    _db.run("UPDATE auth_sessions SET revoked = 1 WHERE user_id = ?", {SqlValue{auth->userId}});
  }
  // Covers the tokens of each revoked session, not only the caller's. For older ones this changes
  // nothing, since refreshGrant already refuses a token whose session is revoked.
  _db.run("UPDATE auth_refresh_tokens SET revoked = 1 WHERE session_id IN (SELECT id FROM auth_sessions WHERE revoked = 1)");
  return HttpResponse::empty(204);
}

// Starts a password reset by mailing a code; the client exchanges it in verify for a session and
// can then set a password through updateUser.
HttpResponse AuthService::recover(const HttpRequest& request) {
  const Json body = parseBody(request);
  if (body.is_discarded() || !body.is_object()) return authError(400, "bad_json", "Could not parse request body as JSON");
  const std::string email = lower(trimmed(stringField(body, "email")));
  if (!validEmail(email)) return authError(400, "email_address_invalid", "Unable to validate email address: invalid format");
  // Counted per address and before the account lookup, so the limit reacts the same way for
  // registered and unknown addresses.
  if (!_mailLimiter.allow(email, _clock.now())) {
    return authError(429, "over_email_send_rate_limit", "Email rate limit exceeded");
  }
  // The answer is the same whether or not the address has an account.
  if (auto user = loadUserByEmail(email)) sendCode(email, user->id, "recovery");
  return HttpResponse::json(200, OrderedJson::object());
}

// Exchanges a mailed code for a session and, for an email change, moves the pending address into
// place first.
HttpResponse AuthService::verify(const HttpRequest& request) {
  const Json body = parseBody(request);
  if (body.is_discarded() || !body.is_object()) return authError(400, "bad_json", "Could not parse request body as JSON");
  const std::string type = stringField(body, "type");
  const std::string email = lower(trimmed(stringField(body, "email")));
  const std::string token = trimmed(stringField(body, "token"));
  // Codes are stored only as recovery or email_change, so the sign-in types email, magiclink and
  // signup are looked up as recovery. Any other type keeps its name and is refused just below.
  const std::string stored = type == "email" || type == "magiclink" || type == "signup" ? std::string{"recovery"} : type;
  if (email.empty() || token.empty() || (stored != "recovery" && stored != "email_change")) {
    return authError(400, "validation_failed", "Verify requires a type, an email and a token");
  }
  if (!_verifyLimiter.allow(email, _clock.now())) {
    return authError(429, "over_request_rate_limit", "Request rate limit reached");
  }
  // Only the newest open code counts; a used one is filtered out here.
  const auto rows = _db.query(
      "SELECT id, user_id, code_hash, expires_at_us, attempts FROM auth_otps WHERE email = ? AND type = ? AND used = 0 "
      "ORDER BY id DESC LIMIT 1",
      {SqlValue{email}, SqlValue{stored}});
  // One answer serves for a missing, expired, worn-out or wrong code, so the caller does not learn
  // which it was.
  const auto expired = authError(403, "otp_expired", "Token has expired or is invalid");
  if (rows.empty()) return expired;
  const auto& row = rows.front();
  const auto otpId = std::get<std::int64_t>(row[0]);
  // After five wrong tries even the right code is refused and a new one has to be requested. This
  // matters because a six-digit code has only a million values.
  if (std::get<std::int64_t>(row[3]) < nowMicros() || std::get<std::int64_t>(row[4]) >= 5) return expired;
  if (!Jwt::constantTimeEquals(tk::sha256Hex(token), std::get<std::string>(row[2]))) {
    _db.run("UPDATE auth_otps SET attempts = attempts + 1 WHERE id = ?", {SqlValue{otpId}});
    return expired;
  }
  // Marked as used before anything else happens, so a code works once even if the email change
  // below is refused.
  _db.run("UPDATE auth_otps SET used = 1 WHERE id = ?", {SqlValue{otpId}});
  const std::string userId = std::get<std::string>(row[1]);
  if (stored == "email_change") {
    // The address was free when the code was sent, but another account may have taken it since.
    if (loadUserByEmail(email)) {
      return authError(422, "email_exists", "A user with this email address has already been registered");
    }
    // The condition on new_email applies the address only while it is still the pending one; an
    // account that has since asked for another keeps its current email.
    _db.run("UPDATE auth_users SET email = ?, new_email = NULL, email_confirmed_at = ?, updated_at = ? WHERE id = ? AND new_email = ?",
            {SqlValue{email}, SqlValue{nowText()}, SqlValue{nowText()}, SqlValue{userId}, SqlValue{email}});
    _db.run("UPDATE auth_identities SET email = ? WHERE user_id = ? AND provider = 'email'",
            {SqlValue{email}, SqlValue{userId}});
  }
  auto user = loadUser(userId);
  if (!user) return expired;
  return sessionResponse(*user);
}

bool AuthService::mayTakeOver(const AuthContext& caller, std::string_view owner, std::int64_t profileId) {
  if (!caller.isUser() || caller.userId == owner) return false;
  const auto previous = loadUser(owner);
  // Nobody can sign in to a removed account any more: what it left is the device's to take back.
  if (!previous) return true;
  // An owner that has become a regular account is not given up, whatever the caller's metadata
  // says.
  if (!previous->isAnonymous) return false;
  // A live anonymous account: the device that lost it names the profile in its new account's metadata.
  // Read from the stored account, not the token, which may predate the write.
  const auto account = loadUser(caller.userId);
  if (!account || !account->userMetadata.is_object()) return false;
  const auto claimed = account->userMetadata.find("user_profile_id");
  if (claimed == account->userMetadata.end()) return false;
  // The id may be stored as a number or as text: for profile 42 both 42 and the text 42 match, but
  // the text 042 does not.
  return (claimed->is_number_integer() && claimed->get<std::int64_t>() == profileId) ||
         (claimed->is_string() && claimed->get<std::string>() == std::to_string(profileId));
}

// The tables declare no foreign keys, so nothing is deleted along with the account by itself, and
// a new auth table with a user_id needs its own line here. With the session rows gone, access
// tokens already issued are refused at their next check. The account row goes last, after the rows
// that refer to it.
void AuthService::removeUser(std::string_view id) {
  const SqlValue user{std::string{id}};
  _db.run("DELETE FROM auth_refresh_tokens WHERE user_id = ?", {user});
  _db.run("DELETE FROM auth_sessions WHERE user_id = ?", {user});
  _db.run("DELETE FROM auth_identities WHERE user_id = ?", {user});
  _db.run("DELETE FROM auth_otps WHERE user_id = ?", {user});
  _db.run("DELETE FROM auth_users WHERE id = ?", {user});
}

}  // namespace devbackend
