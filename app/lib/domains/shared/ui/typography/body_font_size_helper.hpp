#pragma once

#include <string>

#include "toolkit/ui/painting/text_style.hpp"

namespace quorvel {

// Size levels of running text, labels and buttons. The names are the ones
// screens and stored texts use.
enum class BodyFontSizeHelper { L_medium, L_bold, M_bold, M_regular, S_medium, S_semi_bold, XS_Medium, XS_bold };

double bodyFontSize(BodyFontSizeHelper level);
tk::FontWeight bodyFontWeight(BodyFontSizeHelper level);
double bodyLineHeight(BodyFontSizeHelper level);  // the level's default
// "BodyFontSizeHelper.<value>".
std::string toString(BodyFontSizeHelper level);

}  // namespace quorvel
