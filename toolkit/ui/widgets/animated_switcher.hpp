#pragma once

#include <optional>

#include "toolkit/ui/animation/animation.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {

struct AnimatedSwitcherOptions {
  Duration duration{0};
  std::optional<Duration> reverseDuration;
  Curve switchInCurve;
  Curve switchOutCurve;
  // How a child comes and goes; a fade by default.
  Callback<WidgetPtr(WidgetPtr child, const Animation<double>& animation)> transitionBuilder;
};

// Cross-fades (or any transition) from its old child to a new one. A child is
// new when its type or key differs; the first child shows without animation.
class AnimatedSwitcher final : public StatefulWidget {
 public:
  AnimatedSwitcher(AnimatedSwitcherOptions options, WidgetPtr child)
      : _options(std::move(options)), _child(std::move(child)) {}
  const AnimatedSwitcherOptions& options() const noexcept { return _options; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  AnimatedSwitcherOptions _options;
  WidgetPtr _child;
};

}  // namespace tk
