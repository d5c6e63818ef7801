/*
 * Lets a widget's layout, intrinsic sizing, painting and hit-testing reach its render children by
 * index. The layout, intrinsic and paint contexts gather the child pointers on construction and
 * forward calls on them to the elements. Painting recurses: paintChild asks the pipeline to record
 * the child, which builds another PaintContext around it and runs its widget's paint.
 */
#include "toolkit/ui/rendering/hit_test_result.hpp"
#include "toolkit/ui/rendering/layout_context.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/render_object_widget.hpp"

namespace tk {

namespace {
void renderChildrenOf(const RenderObjectElement& node, std::vector<RenderObjectElement*>& out) {
  out.clear();
  node.forEachRenderChild([&](RenderObjectElement& c) { out.push_back(&c); });
}
}  // namespace

LayoutContext::LayoutContext(RenderObjectElement& self, RenderPipeline& pipeline) : _self(self), _pipeline(pipeline) {
  collectChildren();
}

void LayoutContext::collectChildren() { renderChildrenOf(_self, _children); }

TextMeasurer& LayoutContext::text() const { return _pipeline.text(); }

Size LayoutContext::layoutChild(std::size_t i, const BoxConstraints& constraints, bool parentUsesSize) {
  return _children[i]->layout(_pipeline, constraints, parentUsesSize);
}

void LayoutContext::positionChild(std::size_t i, Offset offset) { _children[i]->setOffset(offset); }

// Children are collected again because the pointers gathered earlier refer to the replaced set;
// afterwards indices and childCount follow the new one.
void LayoutContext::rebuildChildren(std::span<const WidgetPtr> widgets) {
  _self.rebuildChildrenInLayout(widgets);
  collectChildren();
}

IntrinsicContext::IntrinsicContext(RenderObjectElement& self, RenderPipeline& pipeline)
    : _self(self), _pipeline(pipeline) {
  renderChildrenOf(_self, _children);
}

TextMeasurer& IntrinsicContext::text() const { return _pipeline.text(); }

double IntrinsicContext::child(std::size_t i, IntrinsicDimension dimension, double extent) const {
  return _children[i]->intrinsic(_pipeline, dimension, extent);
}

// Starts from 0, so a node without children reports 0 and a negative child value never comes out.
double IntrinsicContext::maxOfChildren(IntrinsicDimension dimension, double extent) const {
  double out = 0;
  for (std::size_t i = 0; i < _children.size(); ++i) out = std::max(out, child(i, dimension, extent));
  return out;
}

PaintContext::PaintContext(RenderObjectElement& self, RenderPipeline& pipeline, const Matrix& toView)
    : _self(self), _pipeline(pipeline), _transforms{toView} {
  renderChildrenOf(_self, _children);
}

Size PaintContext::size() const { return _self.size(); }

void PaintContext::paintChild(std::size_t i, Offset extra) {
  auto& child = *_children[i];
  const Offset at = child.offset() + extra;
  // Composed with the innermost open transform, so damage found while recording the child lands in
  // view coordinates. With an offset of (10, 5) and an extra of (0, -3), the child is drawn at
  // (10, 2).
  const Matrix toView = _transforms.back() * Matrix::translation(at);
  auto picture = _pipeline.record(child, toView);
  if (!picture->items.empty()) add(DrawPicture{std::move(picture), at});
}

void PaintContext::paintChildren() {
  for (std::size_t i = 0; i < _children.size(); ++i) paintChild(i);
}

// Push transform, push clip, pop, pop: _layers goes to [true, false]; the first pop removes only
// the clip's entry, the second also drops the matrix.
void PaintContext::add(DisplayItem item) {
  if (const auto* t = std::get_if<PushTransform>(&item)) {
    _layers.push_back(true);
    _transforms.push_back(_transforms.back() * t->matrix);
  } else if (std::holds_alternative<Pop>(item)) {
    if (!_layers.empty()) {
      if (_layers.back()) _transforms.pop_back();
      _layers.pop_back();
    }
  } else if (std::holds_alternative<PushClip>(item) || std::holds_alternative<PushOpacity>(item) ||
             std::holds_alternative<PushBlur>(item) || std::holds_alternative<PushBlend>(item) ||
             std::holds_alternative<PushMask>(item)) {
    _layers.push_back(false);
  }
  _items.push_back(std::move(item));
}

bool HitTestResult::hitTestChild(RenderObjectElement& node, Offset position) {
  // A node not laid out yet has no valid size or offset to test against.
  if (!node.hasSize()) return false;
  return node.renderWidget().hitTest(*this, node, position);
}

}  // namespace tk
