#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/coach/data/models/coach_tool_call.hpp"
#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/message_role.hpp"

namespace quorvel {

// One message of a coach conversation. Its JSON form is camel case and part
// of the stored conversations; the loading flag and the tool calls live in
// memory only.
class Message {
 public:
  struct Fields {
    std::string id;
    // "user" or "assistant".
    std::string role;
    // ISO-8601 in UTC for messages the app writes; empty for the placeholder.
    std::string date;
    std::string content;
    bool isLoading = false;
    // The coach's greeting that opens a new conversation.
    bool isInitialMessage = false;
    std::vector<CoachToolCall> toolCalls;
  };

  explicit Message(Fields fields) : _fields(std::move(fields)) {}

  // A new message with a fresh UUID, written now (UTC).
  static Message create(MessageRole role, std::string content, bool isInitialMessage = false);
  // The placeholder shown while the coach's answer is awaited.
  static Message loader();

  // `id`, `role`, `date` and `content` must be texts; `isInitialMessage`, when
  // present, a boolean. The message has no tool calls and is no placeholder.
  static Message fromJson(const Json& json);
  // {id, role, date, content, isInitialMessage}.
  [[nodiscard]] Json toJson() const;

  // The same message with these tool calls and, when given, this content.
  [[nodiscard]] Message copyWith(std::vector<CoachToolCall> toolCalls,
                                 std::optional<std::string> content = std::nullopt) const;

  [[nodiscard]] const std::string& id() const { return _fields.id; }
  [[nodiscard]] const std::string& role() const { return _fields.role; }
  [[nodiscard]] std::optional<MessageRole> roleData() const { return enumByName<MessageRole>(_fields.role); }
  [[nodiscard]] const std::string& date() const { return _fields.date; }
  [[nodiscard]] const std::string& content() const { return _fields.content; }
  [[nodiscard]] bool isLoading() const { return _fields.isLoading; }
  [[nodiscard]] bool isInitialMessage() const { return _fields.isInitialMessage; }
  [[nodiscard]] const std::vector<CoachToolCall>& toolCalls() const { return _fields.toolCalls; }

 private:
  Fields _fields;
};

}  // namespace quorvel
