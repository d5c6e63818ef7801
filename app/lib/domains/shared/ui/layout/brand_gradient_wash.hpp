#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A pastel wash of the brand colours for the top of a screen, strongest at
// the top and gone below 90 % of its height. Draws only.
class BrandGradientWash final : public tk::StatelessWidget {
 public:
  BrandGradientWash() = default;

  // width × 236/414, at most 460.
  static double heightFor(double width);

  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
