#pragma once

#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct AnimatedIgnorableViewOptions {
  bool isVisible = true;
  tk::WidgetPtr child;
  int durationMs = 300;
};

// Fades its child in or out, linearly. A hidden child lets taps through at
// once, while it is still fading out.
class AnimatedIgnorableView final : public tk::StatelessWidget {
 public:
  explicit AnimatedIgnorableView(AnimatedIgnorableViewOptions options) : _options(std::move(options)) {}
  const AnimatedIgnorableViewOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  AnimatedIgnorableViewOptions _options;
};

}  // namespace quorvel
