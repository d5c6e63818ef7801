/*
 * Draws a round icon button that slides and fades between shown and hidden. It stays in the widget
 * tree in both cases: a changed flag gives the slide and the fade new targets with one shared
 * duration and curve, so they move together.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_floating_round_button.hpp"

#include <chrono>
#include <numbers>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/haptic_feedback.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/semantics.hpp"

namespace quorvel {

tk::WidgetPtr SheetFloatingRoundButton::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const tk::ImplicitAnimation animation{.duration = std::chrono::milliseconds(200), .curve = tk::Curves::easeOut};
  // Copied out so that the tap handler owns its callback and does not refer to this widget's
  // options, which a rebuild may replace.
  auto onTap = o.onTap;
  tk::WidgetPtr icon = tk::SvgPicture::asset(o.icon, {.width = kIconSize,
                                                      .height = kIconSize,
                                                      .color = CustomTokens::iconNormal(context)});
  // Turns become radians: 0.25 * 2 * pi is pi / 2, a quarter turn. Zero needs no transform, and a
  // changed turn shows at once, without animation.
  if (o.iconTurns != 0) icon = tk::Transform({.rotation = o.iconTurns * 2 * std::numbers::pi}, icon);
  // Touches follow the flag and not the animation, so a button still fading out already ignores
  // taps. The slide offset is a fraction of the child's size: 0.5 of 44 is 22 px.
  return tk::IgnorePointer(
      !o.visible,
      tk::AnimatedSlide(
          {0, o.visible ? 0.0 : 0.5}, animation,
          tk::AnimatedOpacity(
              o.visible ? 1.0 : 0.0, animation,
              tk::Semantics(
                  {.label = tk::tr(context, o.semanticsKey), .button = true},
                  tk::GestureDetector({.onTap =
                                           [onTap] {
                                             tk::HapticFeedback::lightImpact();
                                             // Without an action the tap still gives its haptic
                                             // and does nothing more.
                                             if (onTap) onTap();
                                           },
                                       .behavior = tk::HitTestBehavior::opaque},
                                      tk::Box({.width = kSize,
                                               .height = kSize,
                                               .color = CustomTokens::layoutSurfaceWhite(context),
                                               .border = tk::Border::all(CustomTokens::borderLow(context), 1),
                                               .borderRadius = tk::BorderRadius::circular(kSize / 2),
                                               .alignment = tk::Alignment::center()},
                                              icon))))));
}

}  // namespace quorvel
