#pragma once

#include <optional>
#include <string_view>

#include "app/lib/domains/shared/ui/typography/body_font_size_helper.hpp"
#include "app/lib/domains/shared/ui/typography/revision_note_font_size_helper.hpp"
#include "app/lib/domains/shared/ui/typography/title_font_size_helper.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/text_style.hpp"

namespace quorvel {

struct BodyTextStyleOptions {
  tk::Color color = tk::colors::black;
  tk::TextDecoration decoration = tk::TextDecoration::none;
  BodyFontSizeHelper fontSize = BodyFontSizeHelper::L_medium;
  std::optional<double> lineHeight;  // the level's default when empty
};

struct TitleTextStyleOptions {
  tk::Color color = tk::colors::black;
  TitleFontSizeHelper fontSize = TitleFontSizeHelper::level1_regular;
  double letterSpacing = 0;
  double lineHeight = 1.2;
};

// The app's text styles: a size level fixes size and weight (and, for body
// text, the line height), so screens name a level instead of numbers. Every
// field a style carries is set, so it does not pick up an enclosing style.
class CustomTextStyles {
 public:
  CustomTextStyles() = delete;

  static constexpr std::string_view kManrope = "Manrope";
  static constexpr std::string_view kFuzzyBubbles = "FuzzyBubbles";

  // `body({.color = c, .fontSize = BodyFontSizeHelper::L_bold})`
  static tk::TextStyle body(const BodyTextStyleOptions& options = {});
  static tk::TextStyle title(const TitleTextStyleOptions& options = {});
  static tk::TextStyle revisionNote(tk::Color color, RevisionNoteFontSizeHelper size, double lineHeight = 1.2);
};

}  // namespace quorvel
