#pragma once

#include <map>
#include <optional>
#include <string>

#include "toolkit/base/json.hpp"

namespace vorlix {

// What the SDK knows of the identified user. Absent fields are left out of
// the message, so the native side keeps what it had for them.
struct VorlixUserAttributes {
  std::optional<std::string> email;
  std::optional<std::string> name;
  std::optional<std::string> language;
  std::optional<std::map<std::string, std::string>> customAttributes;

  // {"email", "name", "language", "customAttributes"}, absent ones left out.
  [[nodiscard]] nlohmann::ordered_json toMap() const;

  friend bool operator==(const VorlixUserAttributes&, const VorlixUserAttributes&) = default;
};

}  // namespace vorlix
