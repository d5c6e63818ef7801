/*
 * Loads an image at a fixed width and lets its height follow, with separate builders for the
 * loading and failed states. The given ratio shapes the placeholder only.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_fit_width_network_image.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_loading_placeholder.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentFitWidthNetworkImage::build(tk::BuildContext&) const {
  const double width = _width;
  // A zero or negative ratio falls back to 4:3, which also keeps the height division below valid:
  // a width of 320 then gives a placeholder 240 high.
  const double ratio = _aspectRatio > 0 ? _aspectRatio : 4.0 / 3.0;
  return tk::SizedBox(
      {.width = width},
      tk::Image::network(_address, {.width = width,
                                    .fit = tk::BoxFit::fitWidth,
                                    .loadingBuilder = [width, ratio](tk::BuildContext&) -> tk::WidgetPtr {
                                      return tk::AspectRatio(ratio, SheetContentImageLoadingPlaceholder(width, width / ratio));
                                    },
                                    .errorBuilder = [](tk::BuildContext&) -> tk::WidgetPtr {
                                      return tk::SizedBox::shrink();
                                    }}));
}

}  // namespace quorvel
