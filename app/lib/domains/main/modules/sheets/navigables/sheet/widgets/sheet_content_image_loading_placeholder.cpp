/*
 * Paints a filled box of the image's expected size inside a shimmer, with all three colours taken
 * from the theme at build time.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_image_loading_placeholder.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentImageLoadingPlaceholder::build(tk::BuildContext& context) const {
  // Without a height, a width of 280 gives 210, the same 3/4 rule the image size functions use for
  // an unknown ratio.
  return tk::Shimmer({.baseColor = CustomTokens::layoutSurfaceModerate(context),
                      .highlightColor = CustomTokens::layoutSurfaceNormal(context)},
                     tk::Box({.width = _width,
                              .height = _height.value_or(_width * 0.75),
                              .color = CustomTokens::layoutSurfaceMedium(context),
                              .borderRadius = tk::BorderRadius::circular(8)}));
}

}  // namespace quorvel
