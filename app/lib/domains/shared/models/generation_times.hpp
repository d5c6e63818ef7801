#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/models/generation_time_entry.hpp"

namespace quorvel {

// The generation times of a sheet row (`status_generation_times`): one entry
// per running generation, quiz entries by quiz id. Compared by value, so the
// realtime patching can tell whether anything changed.
class GenerationTimes {
 public:
  using QuizEntries = std::vector<std::pair<std::string, GenerationTimeEntry>>;

  struct Fields {
    std::optional<GenerationTimeEntry> metadata;
    std::optional<GenerationTimeEntry> content;
    std::optional<GenerationTimeEntry> memoCards;
    std::optional<GenerationTimeEntry> podcast;
    // In the order received; keys are unique.
    QuizEntries quizzes;
  };

  GenerationTimes() = default;
  explicit GenerationTimes(Fields fields);

  // The empty value: no entry at all.
  static const GenerationTimes& empty();

  // Never fails: a non-object is the empty value, malformed parts are dropped.
  static GenerationTimes fromJson(const Json& value);
  // Only the entries that exist; `quizzes` only when there is one.
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] const std::optional<GenerationTimeEntry>& metadata() const { return _fields.metadata; }
  [[nodiscard]] const std::optional<GenerationTimeEntry>& content() const { return _fields.content; }
  [[nodiscard]] const std::optional<GenerationTimeEntry>& memoCards() const { return _fields.memoCards; }
  [[nodiscard]] const std::optional<GenerationTimeEntry>& podcast() const { return _fields.podcast; }
  [[nodiscard]] const QuizEntries& quizzes() const { return _fields.quizzes; }
  // The entry of that quiz id, or nothing.
  [[nodiscard]] std::optional<GenerationTimeEntry> quiz(std::string_view id) const;

  [[nodiscard]] std::size_t hash() const;
  [[nodiscard]] std::string toString() const;
  // Quiz entries compare as a map: same keys with equal entries, any order.
  friend bool operator==(const GenerationTimes& a, const GenerationTimes& b);

 private:
  Fields _fields;
};

}  // namespace quorvel

template <>
struct std::hash<quorvel::GenerationTimes> {
  std::size_t operator()(const quorvel::GenerationTimes& times) const { return times.hash(); }
};
