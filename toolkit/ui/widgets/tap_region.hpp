#pragma once

#include <functional>
#include <string>

#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

class HitTestResult;
class WidgetsBinding;

struct TapRegionOptions {
  // Regions of one group count as one: a pointer down in any of them is inside
  // all of them. Empty: the region is a group of its own.
  std::string groupId;
  // A pointer went down outside the region's group, or inside it.
  std::function<void()> onTapOutside;
  std::function<void()> onTapInside;
  bool enabled = true;
};

// Tells its child when a pointer goes down outside it (and outside the other
// regions of its group), as a text field or a sheet's block that ends its
// editing then. Inside means a hit on the child itself: what lets pointers
// through (IgnorePointer) does not count. Every pointer the binding routes
// is asked, before any gesture hears of it.
class TapRegion final : public StatefulWidget {
 public:
  TapRegion(TapRegionOptions options, WidgetPtr child) : _options(std::move(options)), _child(std::move(child)) {}
  const TapRegionOptions& options() const noexcept { return _options; }
  const WidgetPtr& child() const noexcept { return _child; }
  std::shared_ptr<StateBase> createState() const override;

  // Called by the pointer routing for each pointer down on `binding`, with
  // what the hit test found there: every enabled region hears inside or outside.
  static void handlePointerDown(WidgetsBinding& binding, const HitTestResult& result);

 private:
  TapRegionOptions _options;
  WidgetPtr _child;
};

}  // namespace tk
