#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/enums/creation_status.hpp"
#include "app/lib/domains/shared/enums/progression_state.hpp"
#include "app/lib/domains/shared/enums/review_sheet_quiz_creation_action.hpp"
#include "app/lib/domains/shared/enums/review_sheet_quiz_fail_code.hpp"
#include "app/lib/domains/shared/enums/review_sheet_quiz_type.hpp"
#include "app/lib/domains/shared/models/quiz_item.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// One quiz of a sheet as stored in the row's `quizzes` column.
class ReviewSheetQuiz {
 public:
  static constexpr std::string_view kTypeName = "ReviewSheetQuiz";

  struct Fields {
    std::string id;
    ReviewSheetQuizType type = ReviewSheetQuizType::qcm;
    std::vector<QuizItem> items;
    // The number of questions asked for.
    std::int64_t itemsCount = 0;
    CreationStatus creationStatus = CreationStatus::notStarted;
    std::optional<ReviewSheetQuizFailCode> failCode;
    std::optional<ReviewSheetQuizCreationAction> creationAction;
    std::optional<tk::DateTime> updatedAt;
    bool successSheetShown = false;
  };

  explicit ReviewSheetQuiz(Fields fields) : _fields(std::move(fields)) {}

  static ReviewSheetQuiz fromJson(const Json& json);
  // Keys: id, type, items, items_count, creation_status, fail_code,
  // creation_action, updated_at, success_sheet_shown.
  [[nodiscard]] Json toJson() const;

  struct Changes {
    std::optional<CreationStatus> creationStatus;
    std::optional<std::vector<QuizItem>> items;
    std::optional<bool> successSheetShown;
  };
  // Absent changes keep their field; every other field (updatedAt too) is kept.
  [[nodiscard]] ReviewSheetQuiz copyWith(Changes changes) const;

  [[nodiscard]] const std::string& id() const { return _fields.id; }
  [[nodiscard]] ReviewSheetQuizType type() const { return _fields.type; }
  [[nodiscard]] const std::vector<QuizItem>& items() const { return _fields.items; }
  [[nodiscard]] std::int64_t itemsCount() const { return _fields.itemsCount; }
  [[nodiscard]] CreationStatus creationStatus() const { return _fields.creationStatus; }
  [[nodiscard]] std::optional<ReviewSheetQuizFailCode> failCode() const { return _fields.failCode; }
  [[nodiscard]] std::optional<ReviewSheetQuizCreationAction> creationAction() const { return _fields.creationAction; }
  [[nodiscard]] const std::optional<tk::DateTime>& updatedAt() const { return _fields.updatedAt; }
  [[nodiscard]] bool successSheetShown() const { return _fields.successSheetShown; }

  // Items whose learning status is `learned`.
  [[nodiscard]] std::size_t learnedItemsCount() const;
  // acquired from 75 % learned, inProgress from 50 %, notAcquired below (and
  // without items).
  [[nodiscard]] ProgressionState progressionState() const;

  [[nodiscard]] std::string toString() const;

 private:
  Fields _fields;
};

// `quizzes` with every quiz of `quiz`'s id replaced by `quiz`; unchanged when
// no quiz has that id (the quiz is not appended).
std::vector<ReviewSheetQuiz> withQuiz(const std::vector<ReviewSheetQuiz>& quizzes, const ReviewSheetQuiz& quiz);

}  // namespace quorvel
