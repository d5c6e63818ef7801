#pragma once

#include <optional>
#include <string>

#include "toolkit/base/json.hpp"

namespace platform::supabase {

// An account of the auth service.
struct User {
  std::string id;  // a UUID
  std::optional<std::string> email;
  std::optional<std::string> phone;
  bool isAnonymous = false;
  nlohmann::json userMetadata = nlohmann::json::object();
  nlohmann::json appMetadata = nlohmann::json::object();
  nlohmann::json identities = nlohmann::json::array();
  std::string createdAt;
  std::optional<std::string> emailConfirmedAt;
  std::optional<std::string> lastSignInAt;
  nlohmann::json raw = nlohmann::json::object();  // the whole object as the service gave it

  // Nothing when `json` is not an object with a text `id`.
  static std::optional<User> fromJson(const nlohmann::json& json);
  [[nodiscard]] nlohmann::json toJson() const { return raw; }
};

}  // namespace platform::supabase
