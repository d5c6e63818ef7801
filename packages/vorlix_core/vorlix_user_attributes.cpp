#include "packages/vorlix_core/vorlix_user_attributes.hpp"

namespace vorlix {

nlohmann::ordered_json VorlixUserAttributes::toMap() const {
  nlohmann::ordered_json map = nlohmann::ordered_json::object();
  if (email) map["email"] = *email;
  if (name) map["name"] = *name;
  if (language) map["language"] = *language;
  if (customAttributes) {
    nlohmann::ordered_json custom = nlohmann::ordered_json::object();
    for (const auto& [key, value] : *customAttributes) custom[key] = value;
    map["customAttributes"] = std::move(custom);
  }
  return map;
}

}  // namespace vorlix
