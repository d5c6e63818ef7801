#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A graduated blur under the status bar: a stack child pinned to the left, top
// and right edges, strongest at the top, ignoring touches.
class TopBlurOverlay final : public tk::StatelessWidget {
 public:
  static constexpr int kBands = 6;

  TopBlurOverlay() = default;

  // The top inset plus 15, at least 50.
  static double heightFor(double topInset);
  // Band `index` (0 at the top): 14 × (1 − index / 5)², within [0.5, 14].
  static double bandSigma(int index);

  tk::WidgetPtr build(tk::BuildContext& context) const override;
};

}  // namespace quorvel
