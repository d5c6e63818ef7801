/*
 * Nests the hint pill from the outside in: width limits, a rounded clip, a backdrop blur, then the
 * translucent box with the text fitted inside. The clip and the box share one radius, so the blur
 * ends at the pill's rounded outline.
 */
#include "app/lib/domains/shared/ui/components/blocks/scan_info_label.hpp"

#include <algorithm>

#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr ScanInfoLabel::build(tk::BuildContext&) const {
  const auto& o = _options;
  const auto radius = tk::BorderRadius::circular(kRadius);
  // A minWidth of 220 with a maxWidth of 180 gives 220 for both, so the range is never inverted.
  return tk::ConstrainedBox(
      tk::BoxConstraints{.minWidth = o.minWidth, .maxWidth = std::max(o.minWidth, o.maxWidth)},
      tk::ClipRRect(
          radius,
          tk::BackdropBlur(
              {kBlurSigma, kBlurSigma},
              tk::Box(
                  {.padding = tk::EdgeInsets::symmetric(16, 6), .color = tk::Color(0xCC000000), .borderRadius = radius},
                  tk::FittedBox(tk::Text(
                      o.text,
                      CustomTextStyles::body({.color = tk::colors::white, .fontSize = BodyFontSizeHelper::M_regular}),
                      {.textAlign = tk::TextAlign::center, .maxLines = 1, .softWrap = false}))))));
}

}  // namespace quorvel
