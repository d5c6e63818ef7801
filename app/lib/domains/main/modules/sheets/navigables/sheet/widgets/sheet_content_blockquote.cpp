/*
 * Wraps a child widget in a tilted card with a heart before it, taking the surface from the shared
 * blockquote layout and adding its own size and padding.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote_heart.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote_layout.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentBlockquote::build(tk::BuildContext& context) const {
  // The shared decoration is completed here with full width and inner padding.
  auto decoration = SheetContentBlockquoteLayout::decoration(context);
  decoration.width = tk::kInfinity;
  decoration.padding = tk::EdgeInsets::all(16);
  // The outer padding sits outside the rotation, so it isn't tilted with the card.
  return tk::Padding(
      tk::EdgeInsets::symmetric(0, 4),
      tk::Transform::rotate(
          kTilt, tk::Box(decoration, tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                                             {SheetContentBlockquoteHeart(), tk::SizedBox({.width = 12}),
                                              tk::Flexible({}, _child)}))));
}

}  // namespace quorvel
