#pragma once

#include <optional>

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A rounded medium-surface rectangle under a sweeping highlight, while an
// image loads; 3/4 as high as wide unless told.
class SheetContentImageLoadingPlaceholder final : public tk::StatelessWidget {
 public:
  SheetContentImageLoadingPlaceholder(double width, std::optional<double> height) : _width(width), _height(height) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  double _width;
  std::optional<double> _height;
};

}  // namespace quorvel
