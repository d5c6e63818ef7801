#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/models/quiz_item_answer.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"

namespace quorvel {

// One question of the daily flash quiz, taken from a sheet's quiz item.
struct FlashQuizzItem {
  std::string id;  // the quiz item's id
  // Filled by the flash-quiz screen; empty when the item is built.
  std::optional<ReviewSheetFolder> folder;
  std::int64_t folderId = 0;  // the folder of the sheet holding the quiz
  std::string question;       // Markdown with maths, shown as is
  std::vector<QuizItemAnswer> answers;
};

}  // namespace quorvel
