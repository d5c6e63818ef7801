/*
 * Fills the gap above a section title by handing its vertical spacing to the hand-drawn dash,
 * which picks its own size and colour.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_h2_title_separator.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_hand_drawn_dash.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentH2TitleSeparator::build(tk::BuildContext&) const {
  return SheetContentHandDrawnDash(tk::EdgeInsets::symmetric(0, 32));
}

}  // namespace quorvel
