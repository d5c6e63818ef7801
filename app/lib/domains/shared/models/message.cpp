/*
 * Creates coach messages and moves them to and from their stored JSON. Each factory fills a Fields
 * value and hands it to the constructor, so a field it leaves out keeps its default: not loading,
 * not initial, no tool calls.
 */
#include "app/lib/domains/shared/models/message.hpp"

#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "app/lib/domains/shared/utils/plain_json.hpp"
#include "toolkit/base/crypto.hpp"

namespace quorvel {

Message Message::create(MessageRole role, std::string content, bool isInitialMessage) {
  return Message(Fields{.id = tk::uuidV4(),
                        .role = std::string(enumName(role)),
                        .date = ClockUtil::nowUtc().toIso8601String(),
                        .content = std::move(content),
                        .isInitialMessage = isInitialMessage});
}

// The id is fixed, so every placeholder carries the same one, unlike the UUIDs of create.
Message Message::loader() {
  return Message(Fields{.id = "loader", .role = "assistant", .date = "", .content = "", .isLoading = true});
}

Message Message::fromJson(const Json& json) {
  Fields fields;
  fields.id = PlainJson::string(json, "id");
  fields.role = PlainJson::string(json, "role");
  fields.date = PlainJson::string(json, "date");
  fields.content = PlainJson::string(json, "content");
  fields.isInitialMessage = PlainJson::optionalBoolean(json, "isInitialMessage").value_or(false);
  return Message(std::move(fields));
}

Json Message::toJson() const {
  Json json = Json::object();
  json["id"] = _fields.id;
  json["role"] = _fields.role;
  json["date"] = _fields.date;
  json["content"] = _fields.content;
  json["isInitialMessage"] = _fields.isInitialMessage;
  return json;
}

// The tool calls are always replaced, so an empty list clears them. The content is kept when none
// is given, but a given empty text does overwrite it.
Message Message::copyWith(std::vector<CoachToolCall> toolCalls, std::optional<std::string> content) const {
  Fields fields = _fields;
  fields.toolCalls = std::move(toolCalls);
  if (content) fields.content = std::move(*content);
  return Message(std::move(fields));
}

}  // namespace quorvel
