#pragma once

#include <chrono>
#include <optional>

#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// What a choice row shows around its content; both parts move to a new look
// over the frame's duration.
struct OptionFrameLook {
  tk::Color background;
  std::optional<tk::BorderSide> border;  // none: no border
  friend bool operator==(const OptionFrameLook&, const OptionFrameLook&) = default;
};

struct AnimatedOptionFrameOptions {
  OptionFrameLook look;
  bool borderOutside = false;  // the border is drawn around the box instead of inside it
  double radius = 12;
  tk::EdgeInsets padding;
  double minHeight = 0;
  tk::Duration duration = std::chrono::milliseconds(200);
  friend bool operator==(const AnimatedOptionFrameOptions&, const AnimatedOptionFrameOptions&) = default;
};

// A full-width rounded row with its content centred left, whose background
// and border animate to each new look. Shared by the list pickers.
class AnimatedOptionFrame final : public tk::StatefulWidget {
 public:
  AnimatedOptionFrame(AnimatedOptionFrameOptions options, tk::WidgetPtr child)
      : _options(std::move(options)), _child(std::move(child)) {}
  const AnimatedOptionFrameOptions& options() const noexcept { return _options; }
  const tk::WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  AnimatedOptionFrameOptions _options;
  tk::WidgetPtr _child;
};

}  // namespace quorvel
