#include "toolkit/nav/modal_routes.hpp"

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace tk {

namespace detail {
NavigatorState& chooseNavigator(BuildContext& context, NavigatorState* chosen, bool root) {
  return chosen != nullptr ? *chosen : Navigator::of(context, root);
}
}  // namespace detail

WidgetPtr ModalBarrier::build(BuildContext& /*context*/) const {
  auto options = _options;
  return GestureDetector({.onTap = options.dismissible ? options.onDismiss : VoidCallback{},
                          .behavior = HitTestBehavior::opaque},
                         Box({.color = options.color.alpha() != 0 ? std::optional<Color>(options.color) : std::nullopt}));
}

WidgetPtr ModalBottomSheetRoute::buildLayer(BuildContext& context) {
  auto weak = std::weak_ptr<Route>(shared_from_this());
  const auto screen = MediaQuery::sizeOf(context);
  double maxHeight = _options.isScrollControlled ? screen.height : screen.height * 9.0 / 16.0;
  if (_options.maxHeight) maxHeight = std::min(maxHeight, *_options.maxHeight);
  BoxConstraints constraints{.maxWidth = _options.maxWidth.value_or(kInfinity), .maxHeight = maxHeight};

  WidgetPtr content = _options.builder ? _options.builder(context) : nullptr;
  if (_options.useSafeArea) content = SafeArea({.top = false}, content);
  content = Box({.constraints = constraints, .color = _options.backgroundColor}, content);
  if (_options.enableDrag) {
    content = GestureDetector(
        {.onVerticalDragStart = [this](const DragStartDetails&) { _dragged = 0; },
         .onVerticalDragUpdate = [this](const DragUpdateDetails& d) { _dragged += d.primaryDelta.value_or(d.delta.dy); },
         .onVerticalDragEnd =
             [this, weak](const DragEndDetails& d) {
               auto self = weak.lock();
               if (!self || navigator() == nullptr) return;
               // Dragged down far enough, or flung down: closed without a value.
               const double velocity = d.primaryVelocity.value_or(d.velocity.pixelsPerSecond.dy);
               if (_dragged > 100 || velocity > 700) navigator()->removeRoute(*this);
               _dragged = 0;
             }},
        content);
  }
  return Stack({.fit = StackFit::expand},
               {Positioned::fill(ModalBarrier({.color = _options.barrierColor,
                                               .dismissible = _options.isDismissible,
                                               .onDismiss =
                                                   [weak] {
                                                     auto self = weak.lock();
                                                     if (self && self->isCurrent()) self->navigator()->maybePop();
                                                   }})),
                Positioned({.left = 0.0, .right = 0.0, .bottom = 0.0}, content)});
}

WidgetPtr DialogRoute::buildLayer(BuildContext& context) {
  auto weak = std::weak_ptr<Route>(shared_from_this());
  WidgetPtr content = _options.builder ? _options.builder(context) : nullptr;
  return Stack({.fit = StackFit::expand},
               {Positioned::fill(ModalBarrier({.color = _options.barrierColor,
                                               .dismissible = _options.barrierDismissible,
                                               .onDismiss =
                                                   [weak] {
                                                     auto self = weak.lock();
                                                     if (self && self->isCurrent()) self->navigator()->maybePop();
                                                   }})),
                // Positioned by its sides only, so a tap on the barrier is not taken by it.
                Positioned({.left = 40.0, .right = 40.0}, Align({.alignment = Alignment::center()}, content))});
}

}  // namespace tk
