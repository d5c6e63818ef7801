/*
 * Builds a gradient strip that runs from the solid page colour at the pinned edge to full
 * transparency at the inner side. build measures the strip, picks the colour, then pairs it with
 * the opacities from rampFor.
 */
#include "app/lib/domains/shared/ui/layout/scroll_edge_fade.hpp"

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/stack.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

ScrollEdgeFadeRamp ScrollEdgeFade::rampFor(double inset, double height) {
  // A zero height must leave here, since the ramp below divides by it.
  if (inset == 0 || height == 0) return {{0, 0.25, 0.5, 0.75, 1}, {1, 0.85, 0.55, 0.25, 0}};
  const double t = inset / height;
  // The inset ends at t, between opacities 0.75 and 0.45: inset 50 in height 100 gives stops 0,
  // 0.225, 0.4, 0.625, 0.8, 1.
  return {{0, 0.45 * t, 0.8 * t, t + 0.25 * (1 - t), t + 0.6 * (1 - t), 1}, {1, 0.94, 0.75, 0.45, 0.18, 0}};
}

tk::WidgetPtr ScrollEdgeFade::build(tk::BuildContext& context) const {
  const auto& o = _options;
  const bool top = o.edge == ScrollEdge::top;
  // includeSafeArea has no effect on the bottom edge.
  const double inset = top && o.includeSafeArea ? tk::MediaQuery::paddingOf(context).top : 0;
  const double height = inset + o.extent;
  tk::Color color;
  if (o.color) {
    color = *o.color;
  } else if (auto page = tk::ScaffoldBackground::maybeOf(context)) {
    color = *page;
  } else {
    color = tk::Theme::of(context).scaffoldBackgroundColor;
  }
  const ScrollEdgeFadeRamp ramp = rampFor(inset, height);
  // The gradient starts at the pinned edge, so one ramp serves both edges.
  tk::LinearGradient fade{.begin = top ? tk::Alignment::topCenter() : tk::Alignment::bottomCenter(),
                          .end = top ? tk::Alignment::bottomCenter() : tk::Alignment::topCenter(),
                          .stops = ramp.stops};
  for (double opacity : ramp.opacities) fade.colors.push_back(color.withOpacity(opacity));
  tk::PositionedOptions place{.left = 0.0, .right = 0.0, .height = height};
  (top ? place.top : place.bottom) = 0.0;
  return tk::Positioned(place, tk::IgnorePointer(tk::Box({.gradient = fade})));
}

}  // namespace quorvel
