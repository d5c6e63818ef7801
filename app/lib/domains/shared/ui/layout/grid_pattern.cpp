/*
 * Draws evenly spaced lines both ways and fades them out with gradient masks. At layout time build
 * settles the width, derives the height through heightFor, and gives both to a painter, which asks
 * lineOffsets for the line positions along each axis. gridFadeMask then wraps the result in one
 * mask, or in two nested ones when the fade is on four sides.
 */
#include "app/lib/domains/shared/ui/layout/grid_pattern.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/custom_paint.hpp"
#include "toolkit/ui/widgets/gradient_mask.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel {

namespace {

class GridLinesPainter final : public tk::CustomPainter {
 public:
  explicit GridLinesPainter(tk::Color color) : _color(color) {}

  void paint(tk::Canvas& canvas, tk::Size size) const override {
    const tk::Paint line{.color = _color, .style = tk::PaintingStyle::stroke, .strokeWidth = GridPattern::kLineWidth};
    // Each axis is centred on its own, so the margins at the sides can differ from those at the
    // top and bottom.
    for (double x : GridPattern::lineOffsets(size.width)) canvas.drawLine({x, 0}, {x, size.height}, line);
    for (double y : GridPattern::lineOffsets(size.height)) canvas.drawLine({0, y}, {size.width, y}, line);
  }
  // The cast relies on the old painter being of this same class. Colour is the one thing a painter
  // stores, so nothing else needs comparing.
  bool shouldRepaint(const tk::CustomPainter& old) const override {
    return static_cast<const GridLinesPainter&>(old)._color != _color;
  }

 private:
  tk::Color _color;
};

// In the masks, opaque keeps the grid and clear hides it; these are not colours that show.
constexpr tk::Color kGridOpaque = tk::colors::black;
constexpr tk::Color kGridClear = tk::colors::transparent;

tk::WidgetPtr gridFadeMask(GridFade fade, tk::WidgetPtr grid) {
  const auto vertical = [](std::vector<tk::Color> colors, std::vector<double> stops) {
    return tk::GradientMaskOptions{{.begin = tk::Alignment::topCenter(),
                                    .end = tk::Alignment::bottomCenter(),
                                    .colors = std::move(colors),
                                    .stops = std::move(stops)}};
  };
  switch (fade) {
    case GridFade::bottom:
      // Solid down to three quarters of the height, then fading: at height 200 the fade runs from
      // 150 to 200.
      return tk::GradientMask(vertical({kGridOpaque, kGridOpaque, kGridClear}, {0, 0.75, 1}), std::move(grid));
    case GridFade::vertical:
      return tk::GradientMask(vertical({kGridClear, kGridOpaque, kGridOpaque, kGridClear}, {0, 0.25, 0.75, 1}),
                              std::move(grid));
    case GridFade::center:
      // Leaves the switch for the nested masks below.
      break;
  }
  // Faded at the top and bottom, then at the sides: all four edges.
  return tk::GradientMask(
      {{.colors = {kGridClear, kGridOpaque, kGridOpaque, kGridClear}, .stops = {0, 0.18, 0.82, 1}}},
      tk::GradientMask(vertical({kGridClear, kGridOpaque, kGridClear}, {}), std::move(grid)));
}

}  // namespace

// A fixed height is taken as it is, without the maxHeight cap. With heightFactor and maxHeight
// left at 0 and no fixed height, the result is 0 and no grid shows.
double GridPattern::heightFor(const GridPatternOptions& options, double width) {
  if (options.height) return *options.height;
  return std::min(width * options.heightFactor, options.maxHeight);
}

std::vector<double> GridPattern::lineOffsets(double extent) {
  std::vector<double> out;
  // Written as a negation so that NaN, which fails every comparison, is turned away along with
  // zero and negative extents.
  if (!(extent > 0) || !std::isfinite(extent)) return out;
  // Extent 390 holds 19 cells and leaves 15.43, so lines run from 7.71 to 382.29 with equal
  // margins. Extent 100 holds 5 and leaves 1.43; half of that is under 2, so the start moves to
  // 10.57 and the last of five lines lies at 89.43, again with equal margins.
  double start = std::fmod(extent, kCellSize) / 2;
  if (start < 2) start += kCellSize / 2;
  for (double at = start; at < extent; at += kCellSize) out.push_back(at);
  return out;
}

tk::WidgetPtr GridPattern::build(tk::BuildContext& /*context*/) const {
  // The options are copied into the builder, which runs later than build.
  return tk::LayoutBuilder([options = _options](tk::BuildContext& context, const tk::BoxConstraints& constraints) {
    const double width =
        constraints.hasBoundedWidth() ? constraints.maxWidth : tk::MediaQuery::sizeOf(context).width;
    const double height = heightFor(options, width);
    tk::WidgetPtr grid = tk::SizedBox(
        {width, height},
        tk::CustomPaint({.painter = std::make_shared<GridLinesPainter>(options.lineColor), .size = {width, height}}));
    return gridFadeMask(options.fade, std::move(grid));
  });
}

}  // namespace quorvel
