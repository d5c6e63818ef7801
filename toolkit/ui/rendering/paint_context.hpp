#pragma once

#include <cstddef>
#include <vector>

#include "toolkit/paint/display_list.hpp"

namespace tk {

class RenderObjectElement;
class RenderPipeline;

// What a primitive's paint works with: items are recorded in the node's own
// coordinates (origin at its top-left); children are drawn as the pictures
// they recorded, at their offsets.
class PaintContext {
 public:
  PaintContext(RenderObjectElement& self, RenderPipeline& pipeline, const Matrix& toView);

  RenderObjectElement& self() const noexcept { return _self; }
  Size size() const;
  std::size_t childCount() const noexcept { return _children.size(); }
  RenderObjectElement& child(std::size_t i) const { return *_children[i]; }

  // Pushes and pops added here keep the context's transform to the view in step.
  void add(DisplayItem item);
  // The child at its laid-out offset (plus `extra`).
  void paintChild(std::size_t i, Offset extra = {});
  void paintChildren();

  // Layers: each push needs its pop.
  void pushClip(RRect clip) { add(PushClip{clip, {}}); }
  void pushTransform(const Matrix& m) { add(PushTransform{m}); }
  void pushOpacity(double opacity) { add(PushOpacity{opacity}); }
  void pop() { add(Pop{}); }

  std::vector<DisplayItem> takeItems() { return std::move(_items); }

 private:
  RenderObjectElement& _self;
  RenderPipeline& _pipeline;
  std::vector<RenderObjectElement*> _children;
  std::vector<DisplayItem> _items;
  std::vector<Matrix> _transforms;  // to the view, innermost last
  std::vector<bool> _layers;        // open pushes: whether each is a transform
};

}  // namespace tk
