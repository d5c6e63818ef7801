#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/supabase/user.hpp"
#include "toolkit/base/json.hpp"

namespace platform::supabase {

// A signed-in session. It holds secrets: it is never logged nor printed.
struct Session {
  std::string accessToken;
  std::string refreshToken;
  std::string tokenType = "bearer";
  std::int64_t expiresIn = 0;  // seconds the access token lived when issued
  std::int64_t expiresAt = 0;  // Unix seconds
  User user;

  // The service's token answer (or a stored session). `now` fills in
  // `expires_at` when the answer has only `expires_in`. Nothing when a token,
  // the expiry or the user is missing.
  static std::optional<Session> fromJson(const nlohmann::json& json, std::chrono::system_clock::time_point now);
  [[nodiscard]] nlohmann::json toJson() const;

  // True when the access token expires within `margin` of `now`.
  [[nodiscard]] bool expiresWithin(std::chrono::system_clock::time_point now, std::chrono::seconds margin) const;
};

}  // namespace platform::supabase
