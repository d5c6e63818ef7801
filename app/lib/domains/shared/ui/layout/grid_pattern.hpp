#pragma once

#include <optional>
#include <vector>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The edges a grid fades towards.
enum class GridFade { bottom, vertical, center };

struct GridPatternOptions {
  GridFade fade = GridFade::bottom;
  tk::Color lineColor;
  double heightFactor = 0;  // height as a share of the width
  double maxHeight = 0;
  std::optional<double> height;  // replaces the computed height
};

// A grid-paper backdrop as wide as its parent allows (the screen when that is
// unbounded), fading out towards the edges `fade` names. Draws only.
class GridPattern final : public tk::StatelessWidget {
 public:
  static constexpr double kCellSize = 19.714285714285715;  // 138 / 7
  static constexpr double kLineWidth = 2.0 / 3.0;

  explicit GridPattern(GridPatternOptions options) : _options(options) {}

  // The fixed height, else width × heightFactor, at most maxHeight.
  static double heightFor(const GridPatternOptions& options, double width);
  // Where the lines across `extent` lie: centred in what whole cells leave,
  // half a cell in when that margin would be under 2.
  static std::vector<double> lineOffsets(double extent);

  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  GridPatternOptions _options;
};

}  // namespace quorvel
