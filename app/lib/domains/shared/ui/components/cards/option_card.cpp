/*
 * Builds the tile from the inside out: a clipped picture, then a centred column with the texts,
 * then a white rounded box, then the dimming and the tap handling around it all. Everything comes
 * from the options and the theme, so the card keeps no state of its own. The enabled flag acts in
 * two places, the opacity and the tap handler, and the two must stay in step.
 */
#include "app/lib/domains/shared/ui/components/cards/option_card.hpp"

#include "app/lib/domains/shared/ui/components/cards/detail/asset_picture.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr OptionCard::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The clip has to stay outside the translation: the picture moves while the window stands still,
  // and whatever leaves the window is cut. A shift of -0.1 gives -0.1 * 40 = -4, so the picture
  // sits 4 higher.
  tk::WidgetPtr window = tk::ClipRect(tk::SizedBox(
      {.width = kImageSide, .height = kImageSide},
      tk::Transform::translate({0, o.imageShift * kImageSide}, detail::assetPicture(o.image, kImageSide, kImageSide))));
  // The title stays on one line and shrinks in steps of 1, down to 12. The description has a fixed
  // height of 36, so a one-line text takes as much room as a two-line one.
  tk::WidgetPtr content = tk::Column(
      {.mainAxisAlignment = tk::MainAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::min},
      {std::move(window), tk::SizedBox({.height = 16}),
       tk::Padding(tk::EdgeInsets::only(0, 0, 0, 4),
                   tk::Text(o.title,
                            CustomTextStyles::body({.color = CustomTokens::layoutSurfaceInvert(context),
                                                    .fontSize = BodyFontSizeHelper::L_bold}),
                            {.maxLines = 1, .autoShrink = tk::AutoShrink{.minFontSize = 12, .stepGranularity = 1}})),
       tk::SizedBox({.height = 36},
                    tk::Text(o.description,
                             CustomTextStyles::body(
                                 {.color = CustomTokens::textLow(context), .fontSize = BodyFontSizeHelper::S_medium}),
                             {.textAlign = tk::TextAlign::center, .maxLines = 2, .overflow = tk::TextOverflow::ellipsis}))});
  tk::WidgetPtr card = tk::Box({.padding = tk::EdgeInsets::symmetric(16, 24),
                                .color = CustomTokens::layoutSurfaceWhite(context),
                                .borderRadius = o.borderRadius,
                                .shadows = {tk::BoxShadow{.color = tk::colors::black.withOpacity(0.08),
                                                          .offset = {0, 1},
                                                          .blurRadius = 1}},
                                .alignment = tk::Alignment::center()},
                               std::move(content));
  // The handler is installed for a disabled tile too, since the vibration comes before the check.
  // It captures copies of the callback and the flag, so it does not refer back to this widget.
  return tk::GestureDetector({.onTap =
                                  [onTap = o.onTap, enabled = o.isEnabled] {
                                    tk::HapticFeedback::mediumImpact();
                                    // An empty callback is skipped, so a tile without one can
                                    // still be tapped.
                                    if (enabled && onTap) onTap();
                                  },
                              .behavior = tk::HitTestBehavior::opaque},
                             tk::Opacity(o.isEnabled ? 1.0 : kDisabledOpacity, std::move(card)));
}

}  // namespace quorvel
