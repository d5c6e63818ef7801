/*
 * Pairs each heading level with a size and a weight; a caller passes the same level to both
 * lookups so that the two stay matched.
 */
#pragma once

#include <string>

#include "toolkit/ui/painting/text_style.hpp"

namespace quorvel {

// Size levels of headings.
enum class TitleFontSizeHelper {
  level1_bold,
  level1_regular,
  level2_extrabold,
  level3_extrabold,
  level3_semibold,
  level3_regular,
  level2_regular,
  level4_bold,
  level5_extrabold,
};

double titleFontSize(TitleFontSizeHelper level);
tk::FontWeight titleFontWeight(TitleFontSizeHelper level);
// "TitleFontSizeHelper.<value>".
std::string toString(TitleFontSizeHelper level);

}  // namespace quorvel
