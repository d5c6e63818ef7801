#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

class RenderObjectElement;
class RenderPipeline;
class TextMeasurer;
class ImageCache;

enum class IntrinsicDimension { minWidth, maxWidth, minHeight, maxHeight };

// What a primitive's layout works with: its own node, its children (the
// render nodes directly below it), and the engine's services.
class LayoutContext {
 public:
  LayoutContext(RenderObjectElement& self, RenderPipeline& pipeline);

  RenderObjectElement& self() const noexcept { return _self; }
  RenderPipeline& pipeline() const noexcept { return _pipeline; }
  TextMeasurer& text() const;

  std::size_t childCount() const noexcept { return _children.size(); }
  RenderObjectElement& child(std::size_t i) const { return *_children[i]; }
  std::span<RenderObjectElement* const> children() const noexcept { return _children; }

  // Lays the child out; with `parentUsesSize` false the child becomes a
  // relayout boundary (its later changes stop at it).
  Size layoutChild(std::size_t i, const BoxConstraints& constraints, bool parentUsesSize = true);
  void positionChild(std::size_t i, Offset offset);

  // Replaces this node's children during layout (layout builders, lazy
  // lists): widgets are matched to the current children by key, then order.
  void rebuildChildren(std::span<const WidgetPtr> widgets);

 private:
  void collectChildren();

  RenderObjectElement& _self;
  RenderPipeline& _pipeline;
  std::vector<RenderObjectElement*> _children;
};

// Intrinsic sizes: what a node would take if asked, without laying it out.
class IntrinsicContext {
 public:
  explicit IntrinsicContext(RenderObjectElement& self, RenderPipeline& pipeline);
  RenderObjectElement& self() const noexcept { return _self; }
  TextMeasurer& text() const;
  std::size_t childCount() const noexcept { return _children.size(); }
  double child(std::size_t i, IntrinsicDimension dimension, double extent) const;
  // The largest of the children's values (what a proxy or a stack reports).
  double maxOfChildren(IntrinsicDimension dimension, double extent) const;

 private:
  RenderObjectElement& _self;
  RenderPipeline& _pipeline;
  std::vector<RenderObjectElement*> _children;
};

}  // namespace tk
