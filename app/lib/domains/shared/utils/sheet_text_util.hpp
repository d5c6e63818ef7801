#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorvel {

// How much readable text a sheet's content holds, in UTF-16 code units: the
// body without headings, rules, image references, link targets, mark-up tags
// and the quote, bullet and number markers that start a line; lines without
// any letter or digit count for nothing. Kept lines are joined by one space
// and every run of white space counts as one. 0 for an absent or empty content.
std::size_t sheetTextLength(std::optional<std::string_view> content);

// Enough text for a quiz: 300 or more.
bool canGenerateQuiz(std::optional<std::string_view> content);

// At most 10 quiz items below 700, 15 up to 1499, no limit from 1500 on.
std::optional<int> maxQuizItemsForSheet(std::optional<std::string_view> content);

}  // namespace quorvel
