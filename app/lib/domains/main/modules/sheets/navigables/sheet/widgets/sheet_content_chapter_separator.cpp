/*
 * Draws a horizontal bar wider than its column by placing it in an unclipped stack, where it may
 * stick out on both sides.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_separator.hpp"

#include <cmath>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentChapterSeparator::build(tk::BuildContext& context) const {
  const auto color = CustomTokens::borderLower(context);
  const double bleed = _bleed;
  return tk::LayoutBuilder([color, bleed](tk::BuildContext&, const tk::BoxConstraints& c) -> tk::WidgetPtr {
    // In a column 300 wide with a bleed of 16, the bar starts at -16 and is 332 wide, while layout
    // still counts it as 300 by 4.
    const double available = c.maxWidth;
    // The overhang is computed from the column's width, so an unbounded or empty column gets a
    // plain bar without bleed.
    if (!std::isfinite(available) || available <= 0) return tk::Box({.width = tk::kInfinity, .height = 4.0, .color = color});
    // Wider than the column, centred on it.
    return tk::SizedBox({.width = available, .height = 4.0},
                        tk::Stack({.clip = tk::ClipBehavior::none},
                                  {tk::Positioned({.left = -bleed, .top = 0.0, .width = available + 2 * bleed, .height = 4.0},
                                                  tk::Box({.color = color}))}));
  });
}

}  // namespace quorvel
