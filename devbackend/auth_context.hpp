#pragma once

#include <cstdint>
#include <string>

#include "toolkit/base/json.hpp"

namespace devbackend {

// Who is calling, taken from the access token only.
struct AuthContext {
  enum class Role { anon, authenticated };
  Role role = Role::anon;
  std::string userId;
  std::string email;
  std::string sessionId;
  bool isAnonymous = false;
  nlohmann::json userMetadata = nlohmann::json::object();
  std::int64_t expiresAt = 0;

  [[nodiscard]] bool isUser() const { return role == Role::authenticated && !userId.empty(); }
};

}  // namespace devbackend
