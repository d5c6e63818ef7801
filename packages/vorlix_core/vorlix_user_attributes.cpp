/*
 * Turns the attributes into their message form and into a hash that agrees with the defaulted
 * equality.
 */
#include "packages/vorlix_core/vorlix_user_attributes.hpp"

#include <string_view>

namespace vorlix {

namespace vorlix_user_attributes_detail {

// The shifted seed makes the result depend on order, so one text as `email` or as `name` normally
// gives different hashes.
void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

void combine(std::size_t& seed, const std::optional<std::string>& text) {
  // Absent and empty text compare unequal, so absence mixes in its own constant.
  combine(seed, text ? std::hash<std::string_view>{}(*text) : 0x51ed27);
}

}  // namespace vorlix_user_attributes_detail

nlohmann::ordered_json VorlixUserAttributes::toMap() const {
  nlohmann::ordered_json map = nlohmann::ordered_json::object();
  if (email) map["email"] = *email;
  if (name) map["name"] = *name;
  if (language) map["language"] = *language;
  if (plan) map["plan"] = *plan;
  // A map that is present but empty is still sent, as "customAttributes": {}; only an absent one
  // loses its key.
  if (customAttributes) {
    nlohmann::ordered_json custom = nlohmann::ordered_json::object();
    for (const auto& [key, value] : *customAttributes) custom[key] = value;
    map["customAttributes"] = std::move(custom);
  }
  return map;
}

std::string VorlixUserAttributes::toString() const { return "VorlixUserAttributes(" + toMap().dump() + ")"; }

std::size_t VorlixUserAttributes::hash() const noexcept {
  using vorlix_user_attributes_detail::combine;
  std::size_t seed = 0;
  combine(seed, email);
  combine(seed, name);
  combine(seed, language);
  combine(seed, plan);
  if (customAttributes) {
    // The map iterates in key order, whatever order the entries were given in.
    for (const auto& [key, value] : *customAttributes) {
      combine(seed, std::hash<std::string_view>{}(key));
      combine(seed, std::hash<std::string_view>{}(value));
    }
  } else {
    // An empty map mixes in nothing, so this constant sets an absent one apart.
    combine(seed, 0x7a11);
  }
  return seed;
}

}  // namespace vorlix
