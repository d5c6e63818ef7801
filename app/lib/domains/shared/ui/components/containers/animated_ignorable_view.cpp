/*
 * Wraps a child in an opacity animation and a tap filter, both driven by the same visibility flag.
 */
#include "app/lib/domains/shared/ui/components/containers/animated_ignorable_view.hpp"

#include <chrono>

#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"
#include "toolkit/ui/widgets/pointer.hpp"

namespace quorvel {

tk::WidgetPtr AnimatedIgnorableView::build(tk::BuildContext&) const {
  const auto& o = _options;
  // The filter switches with the flag while the opacity takes durationMs, so a child fading in
  // accepts taps before it is fully opaque.
  return tk::IgnorePointer(!o.isVisible,
                           tk::AnimatedOpacity(o.isVisible ? 1.0 : 0.0,
                                               {.duration = std::chrono::milliseconds(o.durationMs),
                                                .curve = tk::Curve::linear()},
                                               o.child));
}

}  // namespace quorvel
