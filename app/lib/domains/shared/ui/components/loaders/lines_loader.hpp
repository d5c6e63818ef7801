#pragma once

#include <optional>
#include <vector>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// One bar of a lines loader; an infinite width takes the whole width.
struct LineLoaderItem {
  double height = 0;
  double width = 0;
  double radius = 0;
  double bottomMargin = 0;
  friend bool operator==(const LineLoaderItem&, const LineLoaderItem&) = default;
};

struct LinesLoaderOptions {
  std::vector<LineLoaderItem> items;        // top to bottom
  std::optional<tk::Color> baseColor;       // layoutSurfaceModerate when empty
  std::optional<tk::Color> highlightColor;  // layoutSurfaceNormal when empty
};

// A skeleton of grey bars in the shape of the content to come, swept by a
// shimmer every 1.5 s.
class LinesLoader final : public tk::StatelessWidget {
 public:
  explicit LinesLoader(LinesLoaderOptions options) : _options(std::move(options)) {}
  const LinesLoaderOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  LinesLoaderOptions _options;
};

}  // namespace quorvel
