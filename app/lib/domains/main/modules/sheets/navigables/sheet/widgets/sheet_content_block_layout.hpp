#pragma once

#include <optional>

#include "toolkit/ui/painting/text_style.hpp"

namespace quorvel {

// Sizes shared by the read view's and the editor's blocks.
class SheetContentBlockLayout {
 public:
  SheetContentBlockLayout() = delete;

  static constexpr double kBulletSize = 6;

  // One empty paragraph: the style's font size times its line height (15 and 1.2 by default).
  static double emptyParagraphHeight(const tk::TextStyle& style);
  static double listItemFirstLineHeight(const tk::TextStyle& style, double textScale);
  // Centres the 6 px bullet on the first text line.
  static double listBulletTopPadding(const tk::TextStyle& style, double textScale);
};

}  // namespace quorvel
