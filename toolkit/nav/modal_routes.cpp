/*
 * Builds what a sheet or a dialog shows: a barrier over the navigator's area and, above it, the
 * route's content placed by the running transition. The content comes once from the caller's
 * builder; buildTransitions() then wraps that same widget again for the animation's current value.
 * Taps and drags go back to the navigator, which takes the route out of its history and plays the
 * animation backward through the same code.
 */
#include "toolkit/nav/modal_routes.hpp"

#include <algorithm>

#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace tk {

namespace detail {
// An explicit navigator wins and `root` is then ignored; otherwise Navigator::of() throws when
// there is none above the context.
NavigatorState& chooseNavigator(BuildContext& context, NavigatorState* chosen, bool root) {
  return chosen != nullptr ? *chosen : Navigator::of(context, root);
}
}  // namespace detail

namespace {
// The barrier of a modal route: it fades with the route and closes it when tapped.
WidgetPtr fadingBarrier(const std::weak_ptr<Route>& weak, Color color, bool dismissible, double opacity) {
  return Positioned::fill(Opacity(opacity, ModalBarrier({.color = color,
                                                         .dismissible = dismissible,
                                                         .onDismiss =
                                                             [weak] {
                                                               // Weak, so that the tap handler in the widget tree
                                                               // does not keep the route alive.
                                                               auto self = weak.lock();
                                                               // maybePop() acts on the navigator's top route, so
                                                               // without this test a tap on a barrier already on
                                                               // its way out would close another route.
                                                               if (self && self->isCurrent()) {
                                                                 self->navigator()->maybePop();
                                                               }
                                                             }})));
}
}  // namespace

WidgetPtr ModalBarrier::build(BuildContext& /*context*/) const {
  auto options = _options;
  // Opaque even without a handler: a barrier that is not dismissible still keeps taps from the
  // page below.
  return GestureDetector({.onTap = options.dismissible ? options.onDismiss : VoidCallback{},
                          .behavior = HitTestBehavior::opaque},
                         Box({.color = options.color.alpha() != 0 ? std::optional<Color>(options.color) : std::nullopt}));
}

WidgetPtr ModalBottomSheetRoute::buildContent(BuildContext& context) {
  // Calling an empty std::function would throw, so a missing builder gives a null content.
  return _options.builder ? _options.builder(context) : nullptr;
}

WidgetPtr ModalBottomSheetRoute::buildTransitions(BuildContext& context, const Animation<double>& animation,
                                                  WidgetPtr content) {
  auto weak = std::weak_ptr<Route>(shared_from_this());
  const auto screen = MediaQuery::sizeOf(context);
  const double keyboard = _options.isScrollControlled ? MediaQuery::viewInsetsOf(context).bottom : 0.0;
  // On a screen 800 high with a keyboard of 300, a scroll-controlled sheet gets at most 500,
  // another one 450.
  double maxHeight =
      _options.isScrollControlled ? std::max(0.0, screen.height - keyboard) : screen.height * 9.0 / 16.0;
  // The caller's bound can lower the limit but not raise it.
  if (_options.maxHeight) maxHeight = std::min(maxHeight, *_options.maxHeight);
  // As wide as the screen, up to its own bound or else the theme's (a page column on tablets).
  const double width = std::min(screen.width, _options.maxWidth.value_or(Theme::of(context).bottomSheetMaxWidth));
  BoxConstraints constraints{.minWidth = width, .maxWidth = width, .maxHeight = maxHeight};

  // Above the keyboard, the content has no keyboard to avoid.
  if (_options.isScrollControlled) content = MediaQuery::removeViewInsets(context, content);
  if (_options.useSafeArea) content = SafeArea({.top = false}, content);
  content = Box({.constraints = constraints,
                 .color = _options.backgroundColor,
                 .borderRadius = _options.shape,
                 .clip = _options.shape.isZero() ? ClipBehavior::none : ClipBehavior::antiAlias},
                content);
  if (_options.enableDrag) {
    // Movement adds up with its sign: 150 down and then 80 back up leaves 70, too little to close.
    // The sheet's position does not follow the drag.
    content = GestureDetector(
        {.onVerticalDragStart = [this](const DragStartDetails&) { _dragged = 0; },
         .onVerticalDragUpdate = [this](const DragUpdateDetails& d) { _dragged += d.primaryDelta.value_or(d.delta.dy); },
         .onVerticalDragEnd =
             [this, weak](const DragEndDetails& d) {
               auto self = weak.lock();
               if (!self || navigator() == nullptr) return;
               // Dragged down far enough, or flung down: closed without a value.
               const double velocity = d.primaryVelocity.value_or(d.velocity.pixelsPerSecond.dy);
               // removeRoute() takes out this very route and asks no pop guards, unlike the
               // barrier's maybePop().
               if (_dragged > 100 || velocity > 700) navigator()->removeRoute(*this);
               _dragged = 0;
             }},
        content);
  }
  // At 0.25 the sheet sits three quarters of its own height below its place. The barrier fades
  // with the uncurved value.
  const double shown = Curves::fastOutSlowIn.transform(animation.value());
  return Stack({.fit = StackFit::expand},
               {fadingBarrier(weak, _options.barrierColor, _options.isDismissible, animation.value()),
                Positioned({.left = 0.0, .right = 0.0, .bottom = keyboard},
                           // Loose across, so a bounded sheet is centred rather than stretched.
                           FractionalTranslation({0.0, 1.0 - shown},
                                                 Align({.alignment = Alignment::bottomCenter(), .heightFactor = 1.0},
                                                       content)))});
}

WidgetPtr DialogRoute::buildContent(BuildContext& context) {
  return _options.builder ? _options.builder(context) : nullptr;
}

WidgetPtr DialogRoute::buildTransitions(BuildContext& /*context*/, const Animation<double>& animation,
                                        WidgetPtr content) {
  auto weak = std::weak_ptr<Route>(shared_from_this());
  // Halfway along the curve the dialog has half its opacity and 95 % of its size.
  const double shown = Curves::easeOut.transform(animation.value());
  return Stack(
      {.fit = StackFit::expand},
      {fadingBarrier(weak, _options.barrierColor, _options.barrierDismissible, animation.value()),
       // Centred over the whole height; outside the content a tap falls through to the barrier.
       Positioned({.left = 40.0, .top = 0.0, .right = 40.0, .bottom = 0.0},
                  Align({.alignment = Alignment::center()},
                        Opacity(shown, Transform::scale(0.9 + 0.1 * shown, content))))});
}

}  // namespace tk
