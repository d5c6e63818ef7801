/*
 * Builds a card with a title and a pill beside an image, and lays a close button over its top
 * right corner. A tap on the card gives haptic feedback and then asks a launcher, looked up
 * through the context, to show its sheet. A tap on the close button runs the caller's callback and
 * nothing else. The card does not hide itself, so removing it is up to that callback.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_card.hpp"

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/contracts/web_connect_sheet_launcher.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/build_context.hpp"
#include "toolkit/ui/element.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace desktop_cta_card_detail {

// The pill under the title; the card's tap covers it.
tk::WidgetPtr connectButton(tk::BuildContext& context) {
  // The pill has no tap handler of its own. Its fill is the inverted surface, and icon and label
  // share the normal layout colour to stand out from it, so change these colours together.
  return tk::Box({.padding = tk::EdgeInsets::symmetric(12, 8),
                  .color = CustomTokens::layoutSurfaceInvert(context),
                  .borderRadius = tk::BorderRadius::circular(20)},
                 tk::Row({.mainAxisSize = tk::MainAxisSize::min, .spacing = 6},
                         {tk::SvgPicture::asset(CustomImages::iconHomePcBannerCtaQr(),
                                                {.width = 16, .height = 16, .color = CustomTokens::layoutNormal(context)}),
                          tk::Text(tk::tr(context, "sheet_content_fromscratch_desktop_cta_button"),
                                   CustomTextStyles::body({.color = CustomTokens::layoutNormal(context),
                                                           .fontSize = BodyFontSizeHelper::S_semi_bold}))}));
}

}  // namespace desktop_cta_card_detail

tk::WidgetPtr SheetContentDesktopCtaCard::build(tk::BuildContext& context) const {
  // Kept for the tap handler, so that the launcher is looked up when the card is tapped and not
  // while it is built.
  auto* element = &context;
  // The image has a fixed width and the text column takes the rest: with 310 inside the padding,
  // 96 for the image and 12 for the gap leave 202.
  auto content = tk::Row(
      {.spacing = 12},
      {tk::Expanded(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .spacing = 12},
                               {tk::Text(tk::tr(context, "sheet_content_fromscratch_desktop_cta_card_title"),
                                         CustomTextStyles::body({.color = CustomTokens::textNormal(context),
                                                                 .fontSize = BodyFontSizeHelper::M_bold})),
                                desktop_cta_card_detail::connectButton(context)})),
       tk::Image::asset(CustomImages::sheetContentDesktopCta(), {.width = 96, .height = 96})});
  // The close button is a sibling of the card's gesture detector and comes last, so it lies on top
  // and a tap in its corner does not open the sheet as well.
  return tk::Stack(
      {.clip = tk::ClipBehavior::none},
      {tk::GestureDetector({.onTap =
                                [element] {
                                  // Comes before the lookup, so the tap is felt even when no
                                  // launcher is provided.
                                  tk::HapticFeedback::lightImpact();
                                  // Without a launcher in the context the lookup gives null and
                                  // the tap does nothing more.
                                  if (auto* launcher = element->maybeRead<WebConnectSheetLauncher>()) {
                                    launcher->show(*element);
                                  }
                                },
                            .behavior = tk::HitTestBehavior::opaque},
                           tk::Box({.width = tk::kInfinity,
                                    .padding = tk::EdgeInsets::all(20),
                                    .border = tk::Border::all(CustomTokens::borderLow(context), 1),
                                    .borderRadius = tk::BorderRadius::circular(20)},
                                   content)),
       tk::Positioned({.top = 0, .right = 0}, SheetContentDesktopCtaCardCloseButton(_onClose))});
}

tk::WidgetPtr SheetContentDesktopCtaCardCloseButton::build(tk::BuildContext& context) const {
  // The icon of 20 is centred in a target of 48, which leaves 14 on each side. Opaque hit testing
  // makes that blank margin tappable; without it only the icon might react.
  return tk::GestureDetector({.onTap = _onClose, .behavior = tk::HitTestBehavior::opaque},
                             tk::SizedBox({.width = kTapTarget, .height = kTapTarget},
                                          tk::Center(tk::SvgPicture::asset(
                                              CustomImages::iconClose(),
                                              {.width = 20, .height = 20, .color = CustomTokens::iconSubtle(context)}))));
}

}  // namespace quorvel
