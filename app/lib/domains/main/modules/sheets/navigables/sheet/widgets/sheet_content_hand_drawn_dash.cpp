/*
 * Draws the dash image in a layout builder, since its size depends on the width the parent offers.
 * The height follows from that width through heightForWidth, and the spacing lies outside the
 * measured area.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_hand_drawn_dash.hpp"

#include <algorithm>
#include <cmath>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel {

// The limits take over at widths of 382 and 573: 300 gives 3.14, raised to 4, while 480 gives
// about 5.03 and 600 gives 6.28, lowered to 6.
double SheetContentHandDrawnDash::heightForWidth(double width) { return std::clamp(width * 2 / 191, 4.0, 6.0); }

tk::WidgetPtr SheetContentHandDrawnDash::build(tk::BuildContext& context) const {
  const auto color = CustomTokens::borderLower(context);
  const double screenWidth = tk::MediaQuery::sizeOf(context).width;
  return tk::Padding(_outerSpacing, tk::LayoutBuilder([color, screenWidth](tk::BuildContext&, const tk::BoxConstraints& c) {
                       double width = c.maxWidth;
                       // An unbounded parent offers an infinite width, which no image can be drawn
                       // at, so this fallback must come before the height is worked out.
                       if (!std::isfinite(width) || width <= 0) width = screenWidth;
                       const double height = heightForWidth(width);
                       return tk::WidgetPtr(tk::SvgPicture::asset(
                           CustomImages::iconHandDrawnDash(),
                           {.width = width, .height = height, .color = color, .fit = tk::BoxFit::fitWidth}));
                     }));
}

}  // namespace quorvel
