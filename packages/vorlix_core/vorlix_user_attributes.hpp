#pragma once

#include <cstddef>
#include <functional>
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
  // A label of the user's plan, chosen by the caller.
  std::optional<std::string> plan;
  // Kept sorted, so equal entries compare and hash equal in any order given.
  std::optional<std::map<std::string, std::string>> customAttributes;

  // {"email", "name", "language", "plan", "customAttributes"}, absent ones left out.
  [[nodiscard]] nlohmann::ordered_json toMap() const;
  // "VorlixUserAttributes(" + the map form + ")".
  [[nodiscard]] std::string toString() const;
  [[nodiscard]] std::size_t hash() const noexcept;

  friend bool operator==(const VorlixUserAttributes&, const VorlixUserAttributes&) = default;
};

}  // namespace vorlix

template <>
struct std::hash<vorlix::VorlixUserAttributes> {
  std::size_t operator()(const vorlix::VorlixUserAttributes& attributes) const noexcept { return attributes.hash(); }
};
