/*
 * Draws one choice as a card: optional leading text, title with optional subtitle, and a check
 * when selected. Parts are appended to the row from left to right, each optional one together with
 * its own spacing. Selection is passed in and the tap is passed on, so the card keeps no state.
 */
#include "app/lib/domains/shared/ui/components/sheets/parameters_sheet_row.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr ParametersSheetRow::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const tk::Color textNormal = CustomTokens::textNormal(context);
  tk::WidgetList texts{
      tk::Text(o.title, CustomTextStyles::body({.color = textNormal, .fontSize = BodyFontSizeHelper::M_bold}))};
  // The gap is added along with the subtitle, so a card without one has no blank space under its
  // title.
  if (o.subtitle) {
    texts.push_back(tk::SizedBox({.height = 2}));
    // textLow's two values, written out as the row has them.
    const tk::Color subtitle = CustomTokens::getColorFromThemeMode(tk::Color(0xFF737068), tk::Color(0xFF9E9A8F), context);
    texts.push_back(
        tk::Text(*o.subtitle, CustomTextStyles::body({.color = subtitle, .fontSize = BodyFontSizeHelper::S_medium})));
  }
  tk::WidgetList row;
  // As with the subtitle, the 8 px gap exists only beside a leading text; otherwise the title
  // starts at the padding.
  if (o.leading) {
    row.push_back(tk::Text(*o.leading, CustomTextStyles::body({.color = textNormal})));
    row.push_back(tk::SizedBox({.width = 8}));
  }
  // The text column takes the free width, which pushes the check to the right edge and makes long
  // titles wrap.
  row.push_back(tk::Expanded(
      tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                 std::move(texts))));
  // The check takes width when it appears, so a long title may wrap differently once its row is
  // selected.
  if (o.isSelected) {
    row.push_back(tk::SvgPicture::asset(CustomImages::iconCheck(),
                                        {.width = 24, .height = 24, .color = CustomTokens::iconNormal(context)}));
  }
  // The border is always there (transparent when not selected) so the card keeps its size;
  // it is drawn inside the box, under the padding.
  const tk::Color border = o.isSelected ? CustomTokens::borderInvert(context) : tk::colors::transparent;
  // Opaque hit testing makes the empty parts of the card respond too. Because the border lies
  // under the padding, its 2 px are added to it: 16 + 2 = 18 at the sides and 24 + 2 = 26 above
  // and below, leaving 16 and 24 clear inside the border.
  return tk::GestureDetector(
      {.onTap = o.onTap, .behavior = tk::HitTestBehavior::opaque},
      tk::Box(
          {
              .padding = tk::EdgeInsets{16, 24, 16, 24} + tk::EdgeInsets::all(kBorderWidth),
              .color = CustomTokens::layoutSurfaceWhite(context),
              .border = tk::Border::all(border, kBorderWidth),
              .borderRadius = tk::BorderRadius::circular(8),
              .alignment = tk::Alignment::centerLeft(),
          },
          tk::Row(std::move(row))));
}

}  // namespace quorvel
