/*
 * Draws a child through the alpha of a linear gradient stretched over the node's box.
 */
#include "toolkit/ui/widgets/gradient_mask.hpp"

#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/rendering/gradient_shader.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"

namespace tk {

void GradientMask::writeProps(nlohmann::ordered_json& props) const {
  props["gradient"] = props::gradient(options().gradient);
}

RenderChange GradientMask::changeFrom(const RenderObjectWidget& old) const {
  // The gradient has no part in layout, so a new one needs only a repaint.
  return sameRenderProps(old) ? RenderChange::none : RenderChange::paint;
}

void GradientMask::paint(PaintContext& context) const {
  const Size s = context.size();
  const Rect box{0, 0, s.width, s.height};
  // All that is drawn up to the matching pop is masked, so the children must be painted between
  // the two.
  context.add(PushMask{box, linearGradientShader(options().gradient, box)});
  context.paintChildren();
  context.pop();
}

}  // namespace tk
