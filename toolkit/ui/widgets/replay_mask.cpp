/*
 * Walks a render tree depth first and gathers the view boxes of its mask nodes.
 */
#include "toolkit/ui/widgets/replay_mask.hpp"

namespace tk {

namespace {
void collectReplayMasks(const RenderObjectElement& node, std::vector<Rect>& out) {
  if (node.kind() == "replayMask" && node.hasSize()) out.push_back(node.rectInView());
  // Descends below a mask too, so nested masks each add a box.
  node.forEachRenderChild([&out](RenderObjectElement& child) { collectReplayMasks(child, out); });
}
}  // namespace

std::vector<Rect> ReplayMask::rectsInView(const RenderObjectElement& root) {
  std::vector<Rect> out;
  collectReplayMasks(root, out);
  return out;
}

}  // namespace tk
