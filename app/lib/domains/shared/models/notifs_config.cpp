/*
 * Reads and writes the notification preferences as JSON, with the reminder time stored as ISO-8601
 * text.
 */
#include "app/lib/domains/shared/models/notifs_config.hpp"

#include "app/lib/domains/shared/utils/plain_json.hpp"

namespace quorvel {

NotifsConfig NotifsConfig::fromJson(const Json& json) {
  const bool tips = PlainJson::boolean(json, "tips");
  const bool announcements = PlainJson::boolean(json, "announcements");
  const bool reminders = PlainJson::boolean(json, "reminders");
  // The time takes two steps: the value is read as text, then parsed into the DateTime that toJson
  // writes back.
  const auto remindersAt = PlainJson::parseDate(PlainJson::string(json, "reminders_at"));
  return {tips, announcements, reminders, remindersAt};
}

Json NotifsConfig::toJson() const {
  Json json = Json::object();
  json["tips"] = _tips;
  json["announcements"] = _announcements;
  json["reminders"] = _reminders;
  json["reminders_at"] = _remindersAt.toIso8601String();
  return json;
}

}  // namespace quorvel
