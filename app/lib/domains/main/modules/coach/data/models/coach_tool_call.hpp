/*
 * Models a tool call as a value: an id, a tool name, a status that starts as running, and an
 * optional JSON input. It has no setters; a change of status or input builds a new object from the
 * old one's fields, so the holder must store the returned copy for the change to be seen.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

enum class CoachToolCallStatus { running, done, error };

// The names stand in the order of the enumerators, so done has the value 1 and "done" is at index
// 1; a new status goes at the same position in both.
template <>
struct EnumDescriptor<CoachToolCallStatus> {
  static constexpr std::string_view typeName = "CoachToolCallStatus";
  static constexpr std::array<std::string_view, 3> names{"running", "done", "error"};
};

// One tool call the coach made while writing an answer; kept in memory only
// (in Message::toolCalls). Changed by copying.
class CoachToolCall {
 public:
  CoachToolCall(std::string id, std::string toolName, CoachToolCallStatus status = CoachToolCallStatus::running,
                std::optional<Json> input = std::nullopt)
      : _id(std::move(id)), _toolName(std::move(toolName)), _status(status), _input(std::move(input)) {}

  [[nodiscard]] const std::string& id() const { return _id; }
  [[nodiscard]] const std::string& toolName() const { return _toolName; }
  [[nodiscard]] CoachToolCallStatus status() const { return _status; }
  // Any decoded JSON value, or none.
  [[nodiscard]] const std::optional<Json>& input() const { return _input; }

  [[nodiscard]] CoachToolCall withStatus(CoachToolCallStatus status) const { return {_id, _toolName, status, _input}; }
  // Passing std::nullopt clears the input.
  [[nodiscard]] CoachToolCall withInput(std::optional<Json> input) const {
    return {_id, _toolName, _status, std::move(input)};
  }

  // Compares all four fields, so a running call and its done copy differ although they share an
  // id.
  friend bool operator==(const CoachToolCall&, const CoachToolCall&) = default;

 private:
  std::string _id;
  std::string _toolName;
  CoachToolCallStatus _status;
  std::optional<Json> _input;
};

}  // namespace quorvel
