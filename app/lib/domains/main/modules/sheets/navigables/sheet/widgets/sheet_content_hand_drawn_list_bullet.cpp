/*
 * Draws the bullet as a tinted square image whose side comes from SheetContentBlockLayout, the
 * type that also gives SheetContentListBulletMarker its top padding, so size and placement are
 * kept in one place.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_hand_drawn_list_bullet.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_block_layout.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentHandDrawnListBullet::build(tk::BuildContext& context) const {
  // One constant serves both sides, so the bullet stays square if the size changes.
  constexpr double kSize = SheetContentBlockLayout::kBulletSize;
  return tk::Image::asset(CustomImages::iconHandDrawnBullet(),
                          {.width = kSize, .height = kSize, .color = CustomTokens::iconSubtle(context)});
}

}  // namespace quorvel
