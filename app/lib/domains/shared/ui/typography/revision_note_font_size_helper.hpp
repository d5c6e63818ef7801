#pragma once

#include <string>
#include <string_view>

#include "toolkit/ui/painting/text_style.hpp"

namespace quorvel {

// Size levels of the text of revision sheets.
enum class RevisionNoteFontSizeHelper { h2, h3, paragraph, chapter };

double fontSize(RevisionNoteFontSizeHelper level);
tk::FontWeight fontWeight(RevisionNoteFontSizeHelper level);
// "FuzzyBubbles" for h2, "Manrope" otherwise.
std::string_view fontFamily(RevisionNoteFontSizeHelper level);
// "RevisionNoteFontSizeHelper.<value>".
std::string toString(RevisionNoteFontSizeHelper level);

}  // namespace quorvel
