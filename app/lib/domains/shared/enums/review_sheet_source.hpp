/*
 * Ties each origin of a sheet to its stored code, analytics name, title key and icon. One table
 * holds a row per member; the accessors pick the row by the member's position, and the reverse
 * lookup searches the codes. Rows must therefore follow the enum's order, while the codes are free
 * of it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Where a sheet came from, stored as the row's `source` code (7 to 9 unused).
enum class ReviewSheetSource { fromScan, fromScratch, fromAi, fromDoc, fromImg, fromPredefined, fromCoach };

template <>
struct EnumDescriptor<ReviewSheetSource> {
  static constexpr std::string_view typeName = "ReviewSheetSource";
  static constexpr std::array<std::string_view, 7> names{"fromScan", "fromScratch",    "fromAi",   "fromDoc",
                                                         "fromImg",  "fromPredefined", "fromCoach"};
};

namespace detail {
// One row per member, found by position; the row doesn't name its member, so a misplaced row would
// give another source's data without an error.
struct ReviewSheetSourceRow {
  // Kept apart from the position because the codes have a gap: fromCoach is at position 6 but
  // stored as 10.
  std::int64_t code;
  std::string_view eventName;
  std::string_view titleKey;
  std::string_view icon;
};
// Icons are the CustomImages entries iconScan, iconWrite, iconMagic, iconPdf,
// iconScan, iconFileDownload and iconChat.
inline constexpr std::array<ReviewSheetSourceRow, 7> kReviewSheetSources{{
    {1, "fromScan", "review_sheet_source_from_scan_title", "lib/domains/shared/assets/images/icons/scan.svg"},
    {2, "fromScratch", "review_sheet_source_from_scratch_title", "lib/domains/shared/assets/images/icons/write.svg"},
    {3, "fromAi", "review_sheet_source_from_ai_title", "lib/domains/shared/assets/images/icons/magic.svg"},
    {4, "fromDoc", "review_sheet_source_from_doc_title", "lib/domains/shared/assets/images/icons/pdf.svg"},
    {5, "fromImg", "review_sheet_source_from_img_title", "lib/domains/shared/assets/images/icons/scan.svg"},
    {6, "fromPredefined", "review_sheet_source_from_predefined_title",
     "lib/domains/shared/assets/images/icons/file_download.svg"},
    {10, "FROM_COACH", "review_sheet_source_from_coach_title", "lib/domains/shared/assets/images/icons/chat.svg"},
}};
}  // namespace detail

// Reads the code from the row instead of computing it; position plus one would give 7 for
// fromCoach.
constexpr std::int64_t code(ReviewSheetSource source) {
  return detail::kReviewSheetSources[static_cast<std::size_t>(source)].code;
}
// The analytics name: the member's name, except "FROM_COACH".
constexpr std::string_view eventName(ReviewSheetSource source) {
  return detail::kReviewSheetSources[static_cast<std::size_t>(source)].eventName;
}
constexpr std::string_view titleKey(ReviewSheetSource source) {
  return detail::kReviewSheetSources[static_cast<std::size_t>(source)].titleKey;
}
constexpr std::string_view icon(ReviewSheetSource source) {
  return detail::kReviewSheetSources[static_cast<std::size_t>(source)].icon;
}

// Compares each member's code, since a code can't serve as an index: 10 gives fromCoach, while 0,
// 7 and 11 give nullopt.
constexpr std::optional<ReviewSheetSource> reviewSheetSourceFromCode(std::int64_t value) {
  for (auto source : enumValues<ReviewSheetSource>()) {
    if (code(source) == value) return source;
  }
  return std::nullopt;
}

}  // namespace quorvel
