/*
 * Turns JSON from the auth service or from storage into User and Session values, writes sessions
 * back, and judges expiry. Session::fromJson checks both tokens first and then hands the nested
 * object to User::fromJson, so a session comes out only with two tokens, an expiry and a user that
 * has an id. Other members are optional: one of the wrong type is treated as missing and does not
 * fail the parse.
 */
#include "platform/supabase/session.hpp"

namespace platform::supabase {

namespace {
std::optional<std::string> optionalText(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
}  // namespace

std::optional<User> User::fromJson(const nlohmann::json& json) {
  if (!json.is_object()) return std::nullopt;
  auto id = optionalText(json, "id");
  if (!id || id->empty()) return std::nullopt;
  User u;
  u.id = *id;
  u.email = optionalText(json, "email");
  // An empty address becomes nothing, so that callers have one test for "no email"; phone is
  // handled alike.
  if (u.email && u.email->empty()) u.email.reset();
  u.phone = optionalText(json, "phone");
  if (u.phone && u.phone->empty()) u.phone.reset();
  if (auto it = json.find("is_anonymous"); it != json.end() && it->is_boolean()) u.isAnonymous = it->get<bool>();
  if (auto it = json.find("user_metadata"); it != json.end() && it->is_object()) u.userMetadata = *it;
  if (auto it = json.find("app_metadata"); it != json.end() && it->is_object()) u.appMetadata = *it;
  if (auto it = json.find("identities"); it != json.end() && it->is_array()) u.identities = *it;
  u.createdAt = optionalText(json, "created_at").value_or("");
  u.emailConfirmedAt = optionalText(json, "email_confirmed_at");
  u.lastSignInAt = optionalText(json, "last_sign_in_at");
  // Keeps the whole object, including members not picked out above.
  u.raw = json;
  return u;
}

std::optional<Session> Session::fromJson(const nlohmann::json& json, std::chrono::system_clock::time_point now) {
  if (!json.is_object()) return std::nullopt;
  auto access = optionalText(json, "access_token");
  auto refresh = optionalText(json, "refresh_token");
  if (!access || access->empty() || !refresh || refresh->empty()) return std::nullopt;
  auto userJson = json.find("user");
  if (userJson == json.end()) return std::nullopt;
  auto user = User::fromJson(*userJson);
  if (!user) return std::nullopt;
  Session s;
  s.accessToken = *access;
  s.refreshToken = *refresh;
  s.tokenType = optionalText(json, "token_type").value_or("bearer");
  if (auto it = json.find("expires_in"); it != json.end() && it->is_number()) s.expiresIn = it->get<std::int64_t>();
  // An absolute expiry wins, since a stored session read again later would otherwise have its
  // lifetime counted anew from now. Without one, now = 1000 and expires_in = 3600 give 4600. With
  // neither, or a lifetime of 0 or less, there is no session.
  if (auto it = json.find("expires_at"); it != json.end() && it->is_number()) {
    s.expiresAt = it->get<std::int64_t>();
  } else if (s.expiresIn > 0) {
    s.expiresAt = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count() + s.expiresIn;
  } else {
    return std::nullopt;
  }
  s.user = std::move(*user);
  return s;
}

nlohmann::json Session::toJson() const {
  return {{"access_token", accessToken}, {"token_type", tokenType}, {"expires_in", expiresIn},
          {"expires_at", expiresAt},     {"refresh_token", refreshToken}, {"user", user.toJson()}};
}

bool Session::expiresWithin(std::chrono::system_clock::time_point now, std::chrono::seconds margin) const {
  const auto nowSeconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // The bound is inclusive: with expiresAt = 1060 and a margin of 60 this turns true at 1000, not
  // at 1001.
  return nowSeconds + margin.count() >= expiresAt;
}

}  // namespace platform::supabase
