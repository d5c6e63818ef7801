/*
 * Walks from a widget's render object up its render ancestors and moves the scroll positions found
 * there until the widget's box sits at the requested alignment. The box is kept in view
 * coordinates and shifted after each move, since layout is still the last frame's and outer
 * viewports must aim at where inner ones will leave it. Animations are joined into one future.
 */
#include "toolkit/ui/scroll/scrollable.hpp"

#include <algorithm>
#include <vector>

#include "toolkit/async/when_all.hpp"
#include "toolkit/ui/element.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/scroll/scroll_viewport.hpp"

namespace tk {

Future<void> Scrollable::ensureVisible(BuildContext& context, EnsureVisibleOptions options) {
  RenderObjectElement* target = context.element().renderObject();
  if (target == nullptr || !target->hasSize()) return Future<void>::value();
  // The box to show, in view coordinates as it will be once the views inside
  // the current one have moved.
  Rect box = target->rectInView();
  std::vector<Future<void>> moves;
  for (auto* node = target->renderParent(); node != nullptr; node = node->renderParent()) {
    const auto* viewport = dynamic_cast<const ScrollViewport*>(&node->renderWidget());
    if (viewport == nullptr || !node->hasSize()) continue;
    const Matrix toView = node->transformToView();
    const auto fromView = toView.inverse();
    // Without an inverse the box has no local coordinates, so the walk ends here; moves already
    // begun still count.
    if (!fromView) break;
    const Rect local = fromView->mapRect(box);
    const bool vertical = viewport->options().axis == Axis::vertical;
    const double start = vertical ? local.top : local.left;
    const double extent = vertical ? local.height : local.width;
    const double view = vertical ? node->size().height : node->size().width;
    // How far the content must move toward the leading edge; a reversed view's offset runs the other way.
    const double shift = start - options.alignment * (view - extent);
    // For alignment 0.5, view 600, extent 100 and start 700, shift is 700 - 0.5 * 500 = 450.
    auto& position = viewport->position();
    const double sign = viewport->options().reverse ? -1 : 1;
    // std::clamp needs ordered bounds, hence the max.
    const double goal = std::clamp(position.pixels() + sign * shift, position.minScrollExtent(),
                                   std::max(position.minScrollExtent(), position.maxScrollExtent()));
    // The travel left after clamping: from offset 0 with a maximum of 300, a shift of 450 moves
    // only 300.
    const double moved = sign * (goal - position.pixels());
    if (moved == 0) continue;
    const Rect after = vertical ? Rect{local.left, local.top - moved, local.width, local.height}
                                : Rect{local.left - moved, local.top, local.width, local.height};
    box = toView.mapRect(after);
    if (options.duration > Duration{0}) {
      moves.push_back(position.animateTo(goal, options.duration, options.curve));
    } else {
      position.jumpTo(goal);
    }
  }
  if (moves.empty()) return Future<void>::value();
  return whenAll(std::move(moves));
}

}  // namespace tk
