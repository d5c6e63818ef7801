#pragma once

#include <optional>
#include <vector>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

enum class ScrollEdge { top, bottom };

struct ScrollEdgeFadeOptions {
  ScrollEdge edge = ScrollEdge::top;
  double extent = 0;  // below the top edge, or above the bottom one
  // Faded into; the enclosing scaffold's background, else the theme's, when empty.
  std::optional<tk::Color> color;
  bool includeSafeArea = false;  // top edge: also covers the top inset
};

// Opacities of the fade colour along the fade, from the pinned edge.
struct ScrollEdgeFadeRamp {
  std::vector<double> stops;
  std::vector<double> opacities;
};

// Hides content scrolling under a screen edge: a stack child spanning the full
// width, pinned to that edge, ignoring touches.
class ScrollEdgeFade final : public tk::StatelessWidget {
 public:
  explicit ScrollEdgeFade(ScrollEdgeFadeOptions options) : _options(options) {}

  // Five plain stops without an inset (or height); with one, the status-bar
  // zone stays almost opaque and the softer part spreads over the extent.
  static ScrollEdgeFadeRamp rampFor(double inset, double height);

  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  ScrollEdgeFadeOptions _options;
};

}  // namespace quorvel
