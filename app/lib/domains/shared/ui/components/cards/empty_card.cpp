/*
 * Stacks the texts and the call to action in one centred column inside the dashed frame. The frame
 * has no tap handler, so the tap callback goes straight to the button part, and the colours are
 * looked up from the theme on each build.
 */
#include "app/lib/domains/shared/ui/components/cards/empty_card.hpp"

#include "app/lib/domains/shared/ui/components/cards/empty_card_cta_with_hand.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

tk::WidgetPtr EmptyCard::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The card takes the full width but only the height of its content, because the column is of
  // minimum size. No fill colour is set, so the background shows through. The call-to-action part
  // keeps 44 free above its button for the hand, so the button starts 16 + 44 = 60 below the
  // description.
  return tk::Box(
      {.width = tk::kInfinity,
       .padding = tk::EdgeInsets::all(24),
       .dashedOutline = tk::DashedOutline{.color = CustomTokens::borderMedium(context),
                                          .strokeWidth = 1,
                                          .dashLength = 6,
                                          .gapLength = 6},
       .borderRadius = tk::BorderRadius::circular(16)},
      tk::Column({.mainAxisSize = tk::MainAxisSize::min},
                 {tk::Text(o.title,
                           CustomTextStyles::title({.color = CustomTokens::layoutSurfaceInvert(context),
                                                    .fontSize = TitleFontSizeHelper::level3_extrabold}),
                           {.textAlign = tk::TextAlign::center}),
                  tk::SizedBox({.height = 8}),
                  tk::Text(o.description,
                           CustomTextStyles::body(
                               {.color = CustomTokens::textModerate(context), .fontSize = BodyFontSizeHelper::M_regular}),
                           {.textAlign = tk::TextAlign::center}),
                  tk::SizedBox({.height = 16}), EmptyCardCtaWithHand({.text = o.ctaText, .onTap = o.onCtaTap})}));
}

}  // namespace quorvel
