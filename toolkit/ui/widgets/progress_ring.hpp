#pragma once

#include <optional>

#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {

struct ProgressRingOptions {
  double value = 0;  // 0..1, clamped
  double radius = 20;  // outer radius: the ring is 2 × radius square, the stroke inside it
  double lineWidth = 4;
  std::optional<Color> trackColor;
  std::optional<Color> progressColor;
  bool roundCap = false;
  // A new value is reached over this time, starting from the value shown;
  // zero jumps there.
  Duration duration = std::chrono::milliseconds(500);
  Curve curve = Curves::linear;
};

// A determinate circular progress ring that moves from the value it shows to a
// new one instead of jumping. The first value shows at once.
class ProgressRing final : public StatefulWidget {
 public:
  explicit ProgressRing(ProgressRingOptions options) : _options(std::move(options)) {}
  const ProgressRingOptions& options() const noexcept { return _options; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  ProgressRingOptions _options;
};

}  // namespace tk
