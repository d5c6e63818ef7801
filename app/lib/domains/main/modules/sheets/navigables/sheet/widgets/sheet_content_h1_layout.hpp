#pragma once

#include "toolkit/ui/painting/text_style.hpp"

namespace tk {
class BuildContext;
}  // namespace tk

namespace quorvel {

// The chapter-title look of level-2 headings drawn inside a body.
class SheetContentH1Layout {
 public:
  SheetContentH1Layout() = delete;
  // Title level 3 extra bold in the main text colour.
  static tk::TextStyle textStyle(tk::BuildContext& context);
};

}  // namespace quorvel
