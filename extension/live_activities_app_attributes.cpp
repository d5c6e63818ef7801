/*
 * Checks the coded JSON of a live activity before building a value from it, and returns the first
 * failed check as a text. A content state may be any object, whatever its keys, while the
 * attributes need an id that parses as a UUID.
 */
#include "extension/live_activities_app_attributes.hpp"

namespace widgets {

tl::expected<LiveActivitiesAppAttributes::ContentState, std::string> LiveActivitiesAppAttributes::ContentState::decode(
    const nlohmann::json& coded) {
  if (!coded.is_object()) return tl::unexpected{std::string{"the content state is not a keyed container"}};
  return ContentState{};
}

tl::expected<LiveActivitiesAppAttributes, std::string> LiveActivitiesAppAttributes::decode(
    const nlohmann::json& coded) {
  if (!coded.is_object()) return tl::unexpected{std::string{"the attributes are not a keyed container"}};
  const auto it = coded.find("id");
  // The order matters: the iterator may be dereferenced only after this test, and get would throw
  // on a value that is not a string.
  if (it == coded.end()) return tl::unexpected{std::string{"no value for the key \"id\""}};
  if (!it->is_string()) return tl::unexpected{std::string{"\"id\" is not a text"}};
  const auto id = ios::Uuid::parse(it->get<std::string>());
  if (!id) return tl::unexpected{"\"id\" is not a UUID: " + it->get<std::string>()};
  return LiveActivitiesAppAttributes{*id};
}

}  // namespace widgets
