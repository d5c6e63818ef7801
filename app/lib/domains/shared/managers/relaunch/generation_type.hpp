#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/enums/review_sheet_status_part.hpp"
#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "toolkit/base/json.hpp"

namespace quorvel {

// One AI generation of a sheet that the backend runs and the app can relaunch.
enum class GenerationType { metadata, content, memoCards, quiz, podcast };

template <>
struct EnumDescriptor<GenerationType> {
  static constexpr std::string_view typeName = "GenerationType";
  static constexpr std::array<std::string_view, 5> names{"metadata", "content", "memoCards", "quiz", "podcast"};
};

// The key used in relaunch keys and analytics ("memo_cards").
std::string_view key(GenerationType type);
// The app API event that (re)starts the generation.
std::string_view route(GenerationType type);
// The sheet status parts to follow after a relaunch (none for the podcast,
// which lives in its own table).
std::vector<ReviewSheetStatusPart> parts(GenerationType type);
// The body of the relaunch event; `quizId` is used by `quiz` only.
nlohmann::json relaunchRequestBody(GenerationType type, std::int64_t sheetId,
                                   const std::optional<std::string>& quizId = std::nullopt);

// Identifies one generation: "12:content", "12:quiz:q1".
std::string relaunchKey(std::int64_t sheetId, GenerationType type,
                        const std::optional<std::string>& quizId = std::nullopt);

}  // namespace quorvel
