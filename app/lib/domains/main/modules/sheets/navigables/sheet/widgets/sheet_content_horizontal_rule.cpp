/*
 * Wraps the padded hand-drawn dash in a minimum height to form the rule between blocks.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_horizontal_rule.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_hand_drawn_dash.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentHorizontalRule::build(tk::BuildContext&) const {
  // The minimum equals the smallest case, 24 + 4 + 24 = 52; a dash 6 high takes 54.
  return tk::ConstrainedBox(tk::BoxConstraints{.minHeight = 52},
                            SheetContentHandDrawnDash(tk::EdgeInsets::symmetric(0, 24)));
}

}  // namespace quorvel
