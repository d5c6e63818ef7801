#pragma once

#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/render_object_widget.hpp"

namespace tk {

struct GradientMaskOptions {
  LinearGradient gradient;  // over the node's box; only its alpha counts
  friend bool operator==(const GradientMaskOptions&, const GradientMaskOptions&) = default;
};

// Shows its child only as far as the gradient's alpha goes (destination-in):
// opaque stops keep the child, transparent ones hide it, so a child fades out
// towards chosen edges. Nothing of the child shows outside the node's box.
// Masks nest: each one fades what the inner ones left.
class GradientMask final : public Primitive<GradientMask, GradientMaskOptions> {
 public:
  GradientMask(GradientMaskOptions options, WidgetPtr child) : Primitive(std::move(options), std::move(child)) {}
  std::string_view kind() const override { return "gradientMask"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  RenderChange changeFrom(const RenderObjectWidget& old) const override;
  void paint(PaintContext& context) const override;
};

}  // namespace tk
