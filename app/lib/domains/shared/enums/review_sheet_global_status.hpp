/*
 * Maps the overall state of a generation to the translation keys and the animation path that
 * present it. Each lookup holds its own table indexed by the member's position, so the enum, its
 * names and the three tables must keep one order. Callers get keys to translate, not finished
 * text.
 */
#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The overall state of a sheet's generation, with its texts and animation.
enum class ReviewSheetGlobalStatus { inProgress, done, partiallyFailed, failed };

template <>
struct EnumDescriptor<ReviewSheetGlobalStatus> {
  static constexpr std::string_view typeName = "ReviewSheetGlobalStatus";
  static constexpr std::array<std::string_view, 4> names{"inProgress", "done", "partiallyFailed", "failed"};
};

// Position picks the key: partiallyFailed is 2 and takes the third entry. A fifth member without a
// fifth key would index past the end of the array.
constexpr std::string_view titleKey(ReviewSheetGlobalStatus status) {
  constexpr std::array<std::string_view, 4> keys{
      "review_sheet_status_in_progress_title", "review_sheet_status_done_title",
      "review_sheet_status_partially_failed_title", "review_sheet_status_failed_title"};
  return keys[static_cast<std::size_t>(status)];
}

constexpr std::string_view subtitleKey(ReviewSheetGlobalStatus status) {
  constexpr std::array<std::string_view, 4> keys{
      "review_sheet_status_in_progress_subtitle", "review_sheet_status_done_subtitle",
      "review_sheet_status_partially_failed_subtitle", "review_sheet_status_failed_subtitle"};
  return keys[static_cast<std::size_t>(status)];
}

// The CustomImages entries animationWritingHand, animationVictoryHand (twice)
// and animationThumbsDown.
constexpr std::string_view animation(ReviewSheetGlobalStatus status) {
  // done and partiallyFailed share one animation, so only the title and subtitle tell them apart.
  constexpr std::array<std::string_view, 4> paths{"lib/domains/shared/assets/animations/writing_hand.webp",
                                                  "lib/domains/shared/assets/animations/victory_hand.webp",
                                                  "lib/domains/shared/assets/animations/victory_hand.webp",
                                                  "lib/domains/shared/assets/animations/thumbs_down.webp"};
  return paths[static_cast<std::size_t>(status)];
}

}  // namespace quorvel
