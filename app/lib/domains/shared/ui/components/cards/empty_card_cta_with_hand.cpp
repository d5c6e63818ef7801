/*
 * Overlays two layers: the button, pushed down by top padding, and the hand placed at the top of
 * the space this frees. Only the button handles taps.
 */
#include "app/lib/domains/shared/ui/components/cards/empty_card_cta_with_hand.hpp"

#include <numbers>

#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

tk::WidgetPtr EmptyCardCtaWithHand::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // This is the stack's only unpositioned child, so it sets the stack's size: 44 of padding plus a
  // 50 high button gives 94. The hand is 56 high from the top, so its last 12 overlap the button;
  // changing `kButtonTop` changes that overlap.
  tk::WidgetPtr button = tk::Padding(tk::EdgeInsets::only(0, kButtonTop, 0, 0),
                                     ClassicButton({.type = ClassicButtonType::secondary,
                                                    .text = o.text,
                                                    .height = 50,
                                                    .horizontalPadding = 14,
                                                    .textColor = CustomTokens::textModerate(context),
                                                    .backgroundColor = tk::colors::transparent,
                                                    .borderColor = CustomTokens::borderMedium(context),
                                                    .borderWidth = 1,
                                                    .fontSize = 15,
                                                    .onPressed = o.onTap}));
  // Upside down, so it points at the button; it lets taps through.
  tk::WidgetPtr hand = tk::IgnorePointer(tk::Transform::rotate(
      std::numbers::pi, tk::Image::asset(CustomImages::backhandIndexUpMediumLight(), {.width = 49, .height = 56})));
  // The hand comes second so that it is drawn over the button's edge. Setting both left and right
  // to 0 gives it the stack's full width, within which Center can put it in the middle.
  return tk::Stack({.alignment = tk::Alignment::topCenter(), .clip = tk::ClipBehavior::none},
                   {std::move(button), tk::Positioned({.left = 0.0, .top = 0.0, .right = 0.0}, tk::Center(std::move(hand)))});
}

}  // namespace quorvel
