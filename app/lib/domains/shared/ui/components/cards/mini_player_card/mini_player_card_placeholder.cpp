/*
 * Draws the outline of the mini player card as shimmering blocks inside the same gradient frame.
 */
#include "app/lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card_placeholder.hpp"

#include "app/lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

tk::WidgetPtr MiniPlayerCardPlaceholder::build(tk::BuildContext& context) const {
  const tk::Color bar = CustomTokens::layoutSurfaceNormal(context);
  // Both alphas are low, 40 and 80 of 255 or about 16 and 31 percent, so the folder's gradient
  // stays visible through the shimmer.
  const tk::ShimmerOptions shimmer{.baseColor = CustomTokens::layoutSurfaceModerate(context).withAlpha(40),
                                   .highlightColor = bar.withAlpha(80)};
  // Using the card's own frame keeps height, padding and corners equal, so swapping one for the
  // other does not shift the layout. The 92 block fills the inner height. In the column, the bars
  // and gap take 20 + 4 + 16 + 16 = 56, and the spacer takes the other 36, pushing the short bar
  // to the bottom.
  return MiniPlayerCard::frame(
      _folderColor,
      tk::Row({
          tk::Shimmer(shimmer, tk::Box({.width = 92,
                                        .height = 92,
                                        .color = bar,
                                        .borderRadius = tk::BorderRadius::circular(8)})),
          tk::SizedBox({.width = 16}),
          tk::Expanded(tk::Shimmer(shimmer, tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                                                       {
                                                           tk::Box({.width = tk::kInfinity, .height = 20, .color = bar}),
                                                           tk::SizedBox({.height = 4}),
                                                           tk::Box({.width = 150, .height = 16, .color = bar}),
                                                           tk::Spacer(),
                                                           tk::Box({.width = 50, .height = 16, .color = bar}),
                                                       }))),
      }));
}

}  // namespace quorvel
