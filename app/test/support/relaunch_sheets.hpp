/*
 * Builds sheets in chosen stages of generation, for tests of what happens to them at relaunch. A
 * test describes only what differs in a `SheetShape`, using `entry` for start and suspect times
 * and `quiz` for quizzes, and `relaunchSheet` fills in the fixed fields.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/models/generation_times.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/models/review_sheet_quiz.hpp"
#include "app/lib/domains/shared/models/review_sheet_status.hpp"

namespace quorvel::testing {

using CS = CreationStatus;

// Without arguments for them, times stay absent: `entry(t)` has a start but no suspect time, and
// `entry(std::nullopt)` has neither.
inline GenerationTimeEntry entry(std::optional<std::string> startedAt,
                                 std::optional<std::string> suspectAt = std::nullopt) {
  return GenerationTimeEntry(std::move(startedAt), std::move(suspectAt));
}

// The quiz states a count of items but is given no items themselves.
inline ReviewSheetQuiz quiz(std::string id, CreationStatus status,
                            std::optional<ReviewSheetQuizFailCode> failCode = std::nullopt,
                            std::int64_t itemsCount = 5) {
  return ReviewSheetQuiz(
      {.id = std::move(id), .itemsCount = itemsCount, .creationStatus = status, .failCode = failCode});
}

// Sheet 12 with content, a category and a fixed update time.
struct SheetShape {
  // By default all four parts are done, so an untouched shape has no generation under way.
  ReviewSheetStatus status{CS::done, CS::done, CS::done, CS::done};
  GenerationTimes::Fields times;
  std::vector<ReviewSheetQuiz> quizzes;
  std::optional<std::string> content = std::string("## Chapitre 1\nTexte");
};

inline ReviewSheet relaunchSheet(SheetShape shape) {
  ReviewSheet::Fields fields;
  fields.id = 12;
  fields.folderId = 3;
  fields.category = "Histoire";
  fields.name = "La Révolution";
  fields.createdAt = "2025-03-01T10:00:00Z";
  fields.updatedAt = tk::DateTime::utc(2025, 3, 1, 9);
  fields.status = shape.status;
  fields.statusGenerationTimes = GenerationTimes(std::move(shape.times));
  fields.quizzes = std::move(shape.quizzes);
  fields.content = std::move(shape.content);
  fields.imgSourcePaths = {"img/a-img.jpeg"};
  return ReviewSheet(std::move(fields));
}

}  // namespace quorvel::testing
