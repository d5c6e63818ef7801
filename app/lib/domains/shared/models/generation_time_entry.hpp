#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// When the current attempt of one generation started and from when it is to
// be suspected stuck; both texts are kept exactly as received.
class GenerationTimeEntry {
 public:
  GenerationTimeEntry(std::optional<std::string> startedAt, std::optional<std::string> suspectAt)
      : _startedAt(std::move(startedAt)), _suspectAt(std::move(suspectAt)) {}

  // Nothing for a non-object; a non-text member reads as null. Never fails.
  static std::optional<GenerationTimeEntry> fromJson(const Json& value);
  // Only the members that are set.
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] const std::optional<std::string>& startedAt() const { return _startedAt; }
  [[nodiscard]] const std::optional<std::string>& suspectAt() const { return _suspectAt; }
  // `suspectAt` parsed; nothing when absent or not a date.
  [[nodiscard]] std::optional<tk::DateTime> suspectAtDate() const;

  [[nodiscard]] std::string toString() const;
  friend bool operator==(const GenerationTimeEntry&, const GenerationTimeEntry&) = default;

 private:
  std::optional<std::string> _startedAt;
  std::optional<std::string> _suspectAt;
};

}  // namespace quorvel
