/*
 * Builds a bottom card from the outside in: a margin, the decorated box, then a column with the
 * title row, a gap and the content. The close action travels unchanged from the card to the title
 * row to the round button, which is the one place that calls it. Nothing here dismisses the card
 * by itself.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

tk::WidgetPtr SheetContentEditionCraftBottomSheet::build(tk::BuildContext& context) const {
  const bool dark = tk::Theme::of(context).brightness == tk::Brightness::dark;
  // The inset goes into the inner padding and not the outer margin, so the card's colour continues
  // behind the system area: an inset of 34 gives 34 + 24 = 58 of bottom padding, while the margin
  // stays 4.
  const double bottomInset = tk::MediaQuery::viewPaddingOf(context).bottom;
  const tk::Color shadow = dark ? tk::colors::black.withOpacity(0.8) : CustomTokens::shadowVeryIntense(context);
  // The minimum main-axis size keeps the card as tall as its content. A null child becomes an
  // empty box, which leaves just the title row and the gap below it.
  return tk::Padding(
      tk::EdgeInsets::only(0, 0, 0, kBottomMargin),
      tk::Box({.padding = tk::EdgeInsets::only(kSidePadding, kTopPadding, kSidePadding, bottomInset + kBottomPadding),
               .color = CustomTokens::layoutNormal(context),
               .borderRadius = tk::BorderRadius::vertical(tk::Radius::circular(24), tk::Radius::circular(48)),
               .shadows = {tk::BoxShadow{.color = shadow, .offset = {0, 8}, .blurRadius = 40, .spreadRadius = 0}}},
              tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                         {SheetContentEditionCraftBottomSheetHeader(_titleKey, _onClose), tk::SizedBox({.height = 24}),
                          _child ? _child : tk::WidgetPtr(tk::SizedBox::shrink())})));
}

// The title is expanded to take the width the fixed-size button leaves, so a long translation
// cannot push the button out of the row. End alignment keeps the button level with the bottom of a
// taller title.
tk::WidgetPtr SheetContentEditionCraftBottomSheetHeader::build(tk::BuildContext& context) const {
  return tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::end},
                 {tk::Expanded(tk::Text(tk::tr(context, _titleKey),
                                        CustomTextStyles::body({.color = CustomTokens::textLow(context),
                                                                .fontSize = BodyFontSizeHelper::M_bold}))),
                  SheetContentEditionCraftBottomSheetCloseButton(_onClose)});
}

tk::WidgetPtr SheetContentEditionCraftBottomSheetCloseButton::build(tk::BuildContext& context) const {
  // Copied for the handler, which may run long after this build has returned.
  auto onClose = _onClose;
  return tk::GestureDetector(
      {.onTap =
           [onClose] {
             // The haptic comes before the check, so a tap is felt even when no close action was
             // given.
             tk::HapticFeedback::lightImpact();
             if (onClose) onClose();
           },
       .behavior = tk::HitTestBehavior::opaque},
      tk::Box({.width = kSize,
               .height = kSize,
               .color = CustomTokens::layoutDeep(context),
               .shape = tk::BoxShape::circle,
               .alignment = tk::Alignment::center()},
              tk::SvgPicture::asset(CustomImages::sheetContentEditionCraftClose(),
                                    {.width = kIconSize, .height = kIconSize, .color = CustomTokens::textLow(context)})));
}

}  // namespace quorvel
