/*
 * Assembles the card from the inside out: the disc's content, the text column, the framed row,
 * then a tap handler around it all. The loading flag is used twice, to choose between spinner and
 * icon and to block taps, so one built card cannot show a spinner and still start its action.
 */
#include "app/lib/domains/shared/ui/components/cards/action_card.hpp"

#include "app/lib/domains/shared/ui/components/cards/detail/asset_picture.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/lib/domains/shared/utils/responsive_util.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr ActionCard::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The disc stays 48 wide on either screen height, so the margin around the icon grows from 8 to
  // 12 when the icon drops from 32 to 24.
  const double iconSide = ResponsiveUtil::isLittleHeight(context) ? 24 : 32;
  // The explicit WidgetPtr gives both branches of the conditional one common type. The SizedBox
  // holds the spinner to 18, well inside the 48 disc.
  tk::WidgetPtr inDisc =
      o.isLoading ? tk::WidgetPtr(tk::SizedBox(
                        {.width = 18, .height = 18},
                        tk::CircularProgressIndicator({.strokeWidth = 3, .color = CustomTokens::iconNormal(context)})))
                  : detail::assetPicture(o.icon, iconSide, iconSide);
  tk::WidgetPtr texts = tk::Column(
      {.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
      {tk::Text(o.title, CustomTextStyles::body({.color = CustomTokens::layoutSurfaceInvert(context),
                                                 .fontSize = BodyFontSizeHelper::L_bold,
                                                 .lineHeight = 1.3})),
       tk::SizedBox({.height = o.spacing}),
       tk::Text(o.description, CustomTextStyles::body({.color = CustomTokens::textModerate(context),
                                                       .fontSize = BodyFontSizeHelper::S_medium,
                                                       .lineHeight = 1.3}))});
  // Disc and gap take a fixed 48 + 16 = 64, and Expanded hands the texts whatever width is left,
  // so a long description wraps instead of pushing past the edge.
  tk::WidgetPtr card = tk::Box(
      {.width = tk::kInfinity,
       .padding = o.insets,
       .color = CustomTokens::layoutSurfaceWhite(context),
       .border = tk::Border::all(CustomTokens::borderLow(context), 1),
       .borderRadius = tk::BorderRadius::circular(12)},
      tk::Row({}, {tk::Box({.width = 48,
                            .height = 48,
                            .color = o.iconBackgroundColor,
                            .shape = tk::BoxShape::circle,
                            .alignment = tk::Alignment::center()},
                           std::move(inDisc)),
                   tk::SizedBox({.width = 16}), tk::Expanded(std::move(texts))}));
  // The lambda holds its own copies of the callback and the flag, not a reference into this
  // widget, so it stays valid if the widget is replaced first. A changed flag takes effect when a
  // new card is built.
  return tk::GestureDetector({.onTap =
                                  [onTap = o.onTap, loading = o.isLoading] {
                                    if (loading) return;
                                    tk::HapticFeedback::mediumImpact();
                                    // The haptic has already played by now, so a card with an
                                    // empty callback still answers a tap with it.
                                    if (onTap) onTap();
                                  },
                              .behavior = tk::HitTestBehavior::opaque},
                             std::move(card));
}

}  // namespace quorvel
