/*
 * Sizes a circular box around a fixed icon area, lets the button type choose fill, border and icon
 * colour, and wraps the result in a tap detector.
 */
#include "app/lib/domains/shared/ui/components/buttons/circle_button.hpp"

#include <algorithm>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

tk::WidgetPtr CircleButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  // The clamp keeps the padding from going negative: size 40 gives (40 - 20) / 2 = 10 a side, and
  // size 12 becomes 20 with no padding.
  const double size = std::max(o.size, kIconArea);
  tk::BoxOptions box{
      .width = size,
      .height = size,
      .padding = tk::EdgeInsets::all((size - kIconArea) / 2),
      .shape = tk::BoxShape::circle,
  };
  tk::Color icon = o.iconColor;
  switch (o.type) {
    case CircleButtonType::border:
      box.color = o.backgroundColor.value_or(tk::colors::transparent);
      box.border = tk::Border::all(o.borderColor.value_or(CustomTokens::borderLow(context)), 1);
      break;
    // The border stays transparent here, so a given borderColor has no effect.
    case CircleButtonType::full:
      box.color = o.backgroundColor.value_or(CustomTokens::layoutDeep(context));
      box.border = tk::Border::all(tk::colors::transparent, 1);
      break;
    // This type reads neither the background, border nor icon colour from the options.
    case CircleButtonType::both:
      box.border = tk::Border::all(kBothBorderColor, 2);
      icon = CustomTokens::iconNormal(context);
      break;
  }
  return tk::GestureDetector(
      {.onTap = o.onTap, .behavior = tk::HitTestBehavior::opaque},
      tk::Box(box, tk::SvgPicture::asset(o.icon, {.width = kIconArea, .height = kIconArea, .color = icon})));
}

}  // namespace quorvel
