#pragma once

#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {

// The quote card's look.
class SheetContentQuoteLayout {
 public:
  SheetContentQuoteLayout() = delete;
  // The handwriting face: FuzzyBubbles 14, weight 700, line height 20/14, low text colour.
  static tk::TextStyle quoteTextStyle(tk::BuildContext& context);
  // Body S semi-bold, weight 600, line height 1.3, lower text colour.
  static tk::TextStyle authorTextStyle(tk::BuildContext& context);
  // Deep layout fill, a 4 px medium border on the left only, radius 8.
  static tk::BoxOptions decoration(tk::BuildContext& context);
};

}  // namespace quorvel
