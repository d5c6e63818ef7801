/*
 * Turns the choices of a feedback form into the words that are stored and the keys that are
 * translated, and gathers the data of one feedback row. The title key functions build on the same
 * words as `storedValue`, so changing a stored word also changes the translation key that is
 * looked up. `FeedbackInput` carries the enum values themselves, not their words.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"

namespace quorvel {

enum class SheetFeedbackSatisfaction { good, bad };

// The reason chips of the feedback screens, in their order on screen.
enum class SheetFeedbackReason { tooDense, notDetailedEnough, incorrectContent, poorlyStructured, offTopic, tooLong };
using QuizFeedbackReason = SheetFeedbackReason;

constexpr std::string_view storedValue(SheetFeedbackSatisfaction satisfaction) {
  return satisfaction == SheetFeedbackSatisfaction::good ? "good" : "bad";
}

// The enumerator's position is the index into the table, so the entries must keep the declaration
// order: `offTopic` has position 4 and gives "off_topic". A new reason needs its own entry and a
// larger array size.
constexpr std::string_view storedValue(SheetFeedbackReason reason) {
  constexpr std::array<std::string_view, 6> values{"too_dense",        "not_detailed_enough", "incorrect_content",
                                                   "poorly_structured", "off_topic",           "too_long"};
  return values[static_cast<std::size_t>(reason)];
}

// Translation keys of the reason titles.
inline std::string sheetReasonTitleKey(SheetFeedbackReason reason) {
  return "sheet_feedback_reason_" + std::string(storedValue(reason));
}
// The quiz reason is an alias of the sheet reason, so the compiler can't tell them apart and only
// the function chosen sets the prefix: `tooLong` gives "quiz_feedback_reason_too_long" here.
inline std::string quizReasonTitleKey(QuizFeedbackReason reason) {
  return "quiz_feedback_reason_" + std::string(storedValue(reason));
}

// What a feedback row says, beside the sheet and quiz it is about.
struct FeedbackInput {
  std::optional<std::string> email;
  std::optional<std::string> lang;
  std::int64_t reviewSheetId = 0;
  SheetFeedbackSatisfaction satisfaction = SheetFeedbackSatisfaction::good;
  std::optional<std::string> schoolClass;
  std::optional<std::string> schoolCursus;
  std::optional<std::string> schoolStudyLevel;
  std::string sheetName;
  std::int64_t sheetSource = 0;
  std::string userId;
  std::vector<SheetFeedbackReason> selectedTags;
  std::optional<std::string> freeText;
};

}  // namespace quorvel
