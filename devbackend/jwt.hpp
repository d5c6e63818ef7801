#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/base/json.hpp"

namespace devbackend {

// Compact JWS with HS256 (HMAC-SHA256), the access-token form of the hosted auth.
class Jwt {
 public:
  static std::string sign(const nlohmann::json& claims, std::string_view secret);
  // The claims when the header says HS256 and the signature matches; expiry is the caller's check.
  static std::optional<nlohmann::json> verify(std::string_view token, std::string_view secret);
  static std::string hmacSha256(std::string_view key, std::string_view data);
  static bool constantTimeEquals(std::string_view a, std::string_view b);
};

}  // namespace devbackend
