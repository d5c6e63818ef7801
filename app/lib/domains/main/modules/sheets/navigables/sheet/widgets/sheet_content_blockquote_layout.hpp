#pragma once

#include "toolkit/ui/painting/text_style.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {

// The tilted blockquote card's look.
class SheetContentBlockquoteLayout {
 public:
  SheetContentBlockquoteLayout() = delete;
  // Body L medium, weight 500, line height 1.4, low text colour.
  static tk::TextStyle textStyle(tk::BuildContext& context);
  // Medium surface fill, 1 px medium border, radius 8.
  static tk::BoxOptions decoration(tk::BuildContext& context);
};

}  // namespace quorvel
