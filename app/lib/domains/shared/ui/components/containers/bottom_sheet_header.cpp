/*
 * Builds the header as a column that grows with the options. The handle alone takes 8 + 4 = 12 in
 * height; a title adds its row, two gaps of 24 and a divider of 1, so 61 plus the row's height.
 */
#include "app/lib/domains/shared/ui/components/containers/bottom_sheet_header.hpp"

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr BottomSheetHeader::build(tk::BuildContext& context) const {
  const auto& o = _options;
  tk::WidgetList column{
      tk::SizedBox({.height = 8}),
      tk::Box({.width = kHandleWidth,
               .height = kHandleHeight,
               .color = CustomTokens::layoutSurfaceNormal(context),
               .borderRadius = tk::BorderRadius::circular(24)}),
  };
  // The icon is handled inside this branch, so an icon given without a title is not shown.
  if (o.title) {
    tk::WidgetList row;
    if (o.icon) {
      row.push_back(tk::SvgPicture::asset(
          *o.icon, {.width = kIconSize, .height = kIconSize, .color = CustomTokens::mainUnaffectedButton(context)}));
      row.push_back(tk::SizedBox({.width = 8}));
    }
    // The caller's style replaces the default as a whole; the two are not merged. The title is
    // then centred in the width left beside the icon, not across the full row, and is cut with an
    // ellipsis after two lines.
    const tk::TextStyle style = o.titleStyle.value_or(
        CustomTextStyles::body({.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::L_bold}));
    // Centred as a block: a paragraph aligns its lines within its longest one.
    row.push_back(tk::Expanded(tk::Center(tk::Text(
        *o.title, style, {.textAlign = tk::TextAlign::center, .maxLines = 2, .overflow = tk::TextOverflow::ellipsis}))));
    column.push_back(tk::SizedBox({.height = 24}));
    column.push_back(tk::Row({.mainAxisAlignment = tk::MainAxisAlignment::center}, std::move(row)));
    column.push_back(tk::SizedBox({.height = 24}));
    column.push_back(tk::Box({.height = 1, .color = CustomTokens::borderLow(context)}));
  }
  return tk::Column({.mainAxisSize = tk::MainAxisSize::min}, std::move(column));
}

}  // namespace quorvel
