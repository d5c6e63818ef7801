/*
 * Draws the heart image from the app's assets, scaled to fit its square box without distortion,
 * and takes nothing from the context.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote_heart.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentBlockquoteHeart::build(tk::BuildContext&) const {
  return tk::Image::asset(CustomImages::sheetContentBlockquoteHeart(),
                          {.width = 24.0, .height = 24.0, .fit = tk::BoxFit::contain});
}

}  // namespace quorvel
