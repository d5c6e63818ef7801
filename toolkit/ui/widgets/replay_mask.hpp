#pragma once

#include <vector>

#include "toolkit/ui/render_object_widget.hpp"

namespace tk {

struct ReplayMaskOptions {
  friend bool operator==(const ReplayMaskOptions&, const ReplayMaskOptions&) = default;
};

// Marks its subtree as private for session recordings: a recorder covers the
// node's box (`rectInView()` of every "replayMask" node) in what it captures.
// Layout, paint and touches pass through unchanged.
class ReplayMask final : public Primitive<ReplayMask, ReplayMaskOptions> {
 public:
  explicit ReplayMask(WidgetPtr child) : Primitive(ReplayMaskOptions{}, std::move(child)) {}
  std::string_view kind() const override { return "replayMask"; }
  RenderChange changeFrom(const RenderObjectWidget& old) const override {
    return sameRenderProps(old) ? RenderChange::none : RenderChange::paint;
  }

  // The view boxes of the laid-out masks under `root` (itself included), in
  // tree order; what a recorder covers.
  static std::vector<Rect> rectsInView(const RenderObjectElement& root);
};

}  // namespace tk
