/*
 * Pushes the bullet down by a padding computed from the item's text style and the text scale, so
 * that it follows the height of the first line.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_list_bullet_marker.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_block_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_hand_drawn_list_bullet.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentListBulletMarker::build(tk::BuildContext& context) const {
  // value_or evaluates its argument first, so the device's scale is read at each build even when
  // one was given.
  const double scale = _textScale.value_or(tk::MediaQuery::textScaleFactorOf(context));
  return tk::Padding(tk::EdgeInsets::only(0, SheetContentBlockLayout::listBulletTopPadding(_style, scale)),
                     SheetContentHandDrawnListBullet());
}

}  // namespace quorvel
