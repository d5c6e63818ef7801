/*
 * Lays out a fixed-height form row: the label on the left, then the caller's value widget and a
 * chevron. It knows nothing of what is being chosen; the value is a ready-made widget and the tap
 * goes straight to the caller's callback.
 */
#include "app/lib/domains/shared/ui/components/sheets/select_button.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr SelectButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The label takes the free width, which keeps the value and chevron at the right edge.
  tk::WidgetList row{
      tk::Expanded(tk::Text(o.label, CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                             .fontSize = BodyFontSizeHelper::S_semi_bold}))),
      tk::SizedBox({.width = 16}),
  };
  // A null value is left out, but the 16 and 8 px gaps around it stay, so the label then ends 24
  // px before the chevron.
  if (o.value) row.push_back(o.value);
  row.push_back(tk::SizedBox({.width = 8}));
  row.push_back(tk::SvgPicture::asset(CustomImages::iconChevronDown(),
                                      {.width = 16, .height = 16, .color = CustomTokens::iconSubtle(context)}));
  // The whole row reacts to taps, blank space included. Side padding of 16 + 1 = 17 keeps the
  // content 16 px clear of the border.
  return tk::GestureDetector(
      {.onTap = o.onTap, .behavior = tk::HitTestBehavior::opaque},
      tk::Box(
          {
              .height = kHeight,
              // The 1 px border is drawn inside the box, under the padding.
              .padding = tk::EdgeInsets{16 + 1, 0, 16 + 1, 0},
              .color = CustomTokens::layoutSurfaceWhite(context),
              .border = tk::Border::all(CustomTokens::borderLow(context), 1),
              .borderRadius = tk::BorderRadius::circular(8),
              .alignment = tk::Alignment::centerLeft(),
          },
          tk::Row(std::move(row))));
}

}  // namespace quorvel
