/*
 * Joins the element tree to layout, painting, hit testing and host callbacks. An element takes
 * configuration from its widget and keeps the results itself: size, offset, cached props, handler
 * ids and dirty flags. Mounting and updating compare old with new and mark what changed; marks
 * climb to a relayout boundary or the root, and layout() later clears the layout mark and leaves
 * the node due for painting. Elements that aren't render objects are looked through, so render
 * parents and children may be several elements apart.
 */
#include "toolkit/ui/render_object_widget.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "toolkit/ui/build_owner.hpp"
#include "toolkit/ui/rendering/hit_test_result.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

// By default children lie on top of each other at the origin and the largest extent on each axis
// wins: 40x10 and 20x30 give 40x30 before the constraints apply.
Size RenderObjectWidget::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  Size size = constraints.smallest();
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    const Size s = context.layoutChild(i, constraints);
    context.positionChild(i, {});
    size = {std::max(size.width, s.width), std::max(size.height, s.height)};
  }
  return constraints.constrain(size);
}

double RenderObjectWidget::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension,
                                            double extent) const {
  return context.maxOfChildren(dimension, extent);
}

void RenderObjectWidget::paint(PaintContext& context) const { context.paintChildren(); }

// Hit testing and transformToView both go through this matrix, so they agree on where a child
// lies.
Matrix RenderObjectWidget::childTransform(const RenderObjectElement&, const RenderObjectElement& child) const {
  return Matrix::translation(child.offset());
}

bool RenderObjectWidget::hitTestChildren(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  std::vector<RenderObjectElement*> children;
  self.forEachRenderChild([&](RenderObjectElement& c) { children.push_back(&c); });
  bool hit = false;
  // Later children are tried first and the first hit ends the search. A child whose transform has
  // no inverse can't be hit, since the position has no counterpart in its coordinates.
  for (auto it = children.rbegin(); it != children.rend() && !hit; ++it) {
    const auto inverse = childTransform(self, **it).inverse();
    hit = inverse && result.hitTestChild(**it, inverse->apply(position));
  }
  return hit;
}

bool RenderObjectWidget::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  const Size s = self.size();
  // The far edges are exclusive: a width of 100 takes 0 up to just below 100. Children reaching
  // outside these bounds are not tried there.
  if (position.dx < 0 || position.dy < 0 || position.dx >= s.width || position.dy >= s.height) return false;
  if (hitTestChildren(result, self, position) || hitTestSelf(self, position)) {
    result.add(self, position);
    return true;
  }
  return false;
}

std::unique_ptr<Element> RenderObjectWidget::createElement() const {
  return std::make_unique<RenderObjectElement>(nullptr);
}

RenderObjectElement::~RenderObjectElement() = default;

// Written once and cached until update() sees a change, so repeated snapshots don't ask the widget
// again.
const nlohmann::ordered_json& RenderObjectElement::props() const {
  if (!_props) {
    _props.emplace(nlohmann::ordered_json::object());
    renderWidget().writeProps(*_props);
  }
  return *_props;
}

// Returns 0 when the event has no handler.
std::int64_t RenderObjectElement::handlerId(std::string_view event) const {
  for (const auto& [name, id] : _handlerIds) {
    if (name == event) return id;
  }
  return 0;
}

void RenderObjectElement::forEachChild(FunctionRef<void(Element&)> visit) const {
  for (const auto& child : _children) {
    if (child) visit(*child);
  }
}

namespace {
// Stops at the first render object on each branch; what lies below belongs to that one.
void collectRender(Element& e, FunctionRef<void(RenderObjectElement&)> visit) {
  if (auto* r = e.asRenderObject()) {
    visit(*r);
    return;
  }
  e.forEachChild([&](Element& child) { collectRender(child, visit); });
}
}  // namespace

void RenderObjectElement::forEachRenderChild(FunctionRef<void(RenderObjectElement&)> visit) const {
  for (const auto& child : _children) {
    if (child) collectRender(*child, visit);
  }
}

RenderObjectElement* RenderObjectElement::renderParent() const {
  for (Element* p = parent(); p != nullptr; p = p->parent()) {
    if (auto* r = p->asRenderObject()) return r;
  }
  return nullptr;
}

RenderNode RenderObjectElement::snapshot() const {
  // Built in place: a default node would allocate props only to replace them.
  RenderNode node{std::string(kind()), props(), {}, _handlerIds};
  std::size_t count = 0;
  forEachRenderChild([&](RenderObjectElement&) { ++count; });
  node.children.reserve(count);
  forEachRenderChild([&](RenderObjectElement& child) { node.children.push_back(child.snapshot()); });
  return node;
}

void RenderObjectElement::mount(Element* parent) {
  Element::mount(parent);
  updateHandlers();
  if (!renderWidget().buildsChildrenInLayout()) {
    for (const auto& w : renderWidget().children()) _children.push_back(updateChild(nullptr, w));
  }
  owner().markRenderChanged();
  markParentNeedsLayout();
}

void RenderObjectElement::update(const WidgetPtr& newWidget) {
  // Holds the old widget through the update so that changeFrom can still compare against it.
  WidgetPtr old = widgetPtr();
  Element::update(newWidget);
  const auto change = renderWidget().changeFrom(static_cast<const RenderObjectWidget&>(*old));
  if (change != RenderChange::none) {
    _props.reset();
    owner().markRenderChanged();
    if (change == RenderChange::layout) {
      markNeedsLayout();
    } else {
      markNeedsPaint();
    }
  }
  updateHandlers();
  if (renderWidget().buildsChildrenInLayout()) {
    markNeedsLayout();  // the layout builds the children from the new widget
    return;
  }
  // Children added, removed or moved change the tree even when no node's
  // properties do.
  _previousChildren.clear();
  // Kept only to compare identity and order after updateChildren; these pointers are not
  // dereferenced.
  for (const auto& c : _children) _previousChildren.push_back(c.get());
  updateChildren(_children, renderWidget().children());
  bool same = _previousChildren.size() == _children.size();
  for (std::size_t i = 0; same && i < _children.size(); ++i) same = _previousChildren[i] == _children[i].get();
  if (!same) {
    owner().markRenderChanged();
    markNeedsLayout();
  }
}

// Unlike update(), a changed list marks only the render tree, not layout, because the caller is
// the layout that is asking for these children.
void RenderObjectElement::rebuildChildrenInLayout(std::span<const WidgetPtr> widgets) {
  _previousChildren.clear();
  for (const auto& c : _children) _previousChildren.push_back(c.get());
  updateChildren(_children, widgets);
  bool same = _previousChildren.size() == _children.size();
  for (std::size_t i = 0; same && i < _children.size(); ++i) same = _previousChildren[i] == _children[i].get();
  if (!same) owner().markRenderChanged();
}

void RenderObjectElement::deactivate() {
  markParentNeedsLayout();
  Element::deactivate();
}

void RenderObjectElement::activate() {
  Element::activate();
  _needsLayout = false;  // so that the mark below reaches the parent
  markNeedsLayout();
  markParentNeedsLayout();
}

void RenderObjectElement::markParentNeedsLayout() {
  if (auto* p = renderParent(); p != nullptr && p->isActive()) p->markNeedsLayout();
}

void RenderObjectElement::markNeedsLayout() {
  // A node already marked has passed its mark on, so repeated calls stop here.
  if (_needsLayout || !isActive()) return;
  _needsLayout = true;
  markNeedsPaint();
  // The size of a boundary can't affect its parent, so the pipeline takes it up directly and the
  // ancestors keep their layout. A node never laid out has no constraints to start from and must
  // go through its parent.
  if (_relayoutBoundary && _laidOut) {
    binding().pipeline().addRelayoutBoundary(*this);
  } else if (auto* p = renderParent()) {
    p->markNeedsLayout();
  }
  binding().requestVisualUpdate();
}

// Ancestors record again to take this node's new picture; the walk stops at
// one that already knows.
void RenderObjectElement::markAncestorsCompose() {
  for (auto* p = renderParent(); p != nullptr && !p->_needsCompose; p = p->renderParent()) p->_needsCompose = true;
}

void RenderObjectElement::markNeedsPaint() {
  _needsPaint = true;
  markAncestorsCompose();
  if (isActive()) binding().requestVisualUpdate();
}

Size RenderObjectElement::layout(RenderPipeline& pipeline, const BoxConstraints& constraints, bool parentUsesSize) {
  // `parentUsesSize` is part of the test because it decides whether this node is a relayout
  // boundary; reusing the size alone would leave that flag stale.
  if (!_needsLayout && _laidOut && constraints == _constraints && parentUsesSize == _parentUsesSize) return _size;
  _constraints = constraints;
  _parentUsesSize = parentUsesSize;
  // Layout can stop here if the parent ignores the size, if tight constraints allow only one size,
  // or if there is no render parent to tell.
  _relayoutBoundary = !parentUsesSize || constraints.isTight() || renderParent() == nullptr;
  LayoutContext context(*this, pipeline);
  Size size;
  // A failing widget is reported and given the smallest allowed size, so its siblings and
  // ancestors can still be laid out.
  try {
    size = renderWidget().performLayout(context, constraints);
  } catch (const std::exception& e) {
    pipeline.reportLayoutProblem(*this, std::string("layout failed: ") + e.what());
    size = constraints.smallest();
  }
  ++pipeline.mutableStats().layouts;
  // An infinite axis falls back to its minimum: with minWidth 0, an infinite width becomes 0 while
  // a finite height stays.
  if (!std::isfinite(size.width) || !std::isfinite(size.height)) {
    pipeline.reportLayoutProblem(*this, "infinite size under unbounded constraints");
    if (!std::isfinite(size.width)) size.width = constraints.minWidth;
    if (!std::isfinite(size.height)) size.height = constraints.minHeight;
  }
  _size = constraints.constrain(size);
  _laidOut = true;
  _needsLayout = false;
  _needsPaint = true;
  markAncestorsCompose();
  return _size;
}

double RenderObjectElement::intrinsic(RenderPipeline& pipeline, IntrinsicDimension dimension, double extent) {
  IntrinsicContext context(*this, pipeline);
  return renderWidget().computeIntrinsic(context, dimension, extent);
}

void RenderObjectElement::setOffset(Offset offset) { _offset = offset; }

// Each step puts the parent's transform in front. With plain offsets, a node at x 10 in a parent
// at x 5 below the root maps its own 0 to 15. The root's own offset is not included.
Matrix RenderObjectElement::transformToView() const {
  Matrix m;
  const RenderObjectElement* node = this;
  for (auto* p = renderParent(); p != nullptr; node = p, p = p->renderParent()) {
    m = p->renderWidget().childTransform(*p, *node) * m;
  }
  return m;
}

Rect RenderObjectElement::rectInView() const { return transformToView().mapRect({0, 0, _size.width, _size.height}); }

void RenderObjectElement::unmount() {
  // markNeedsLayout may have queued this element, so the pipeline must drop it before it goes
  // away.
  binding().pipeline().forget(*this);
  auto& registry = binding().handlers();
  for (const auto& [name, id] : _handlerIds) registry.remove(id);
  _handlerIds.clear();
  Element::unmount();
}

// Hands ownership to the caller and leaves a null slot in `_children`, which is why the child
// walks test for null.
std::unique_ptr<Element> RenderObjectElement::forgetChild(Element& child) {
  for (auto& c : _children) {
    if (c.get() == &child) {
      owner().markRenderChanged();
      return std::move(c);
    }
  }
  return nullptr;
}

// Matches handlers by event name so that an id the host already holds stays valid across rebuilds.
// From tap 3 and press 4 to tap alone, tap keeps 3 with its new callback, its old entry is set to
// 0, and the 4 left over is removed from the registry.
void RenderObjectElement::updateHandlers() {
  HandlerSet set;
  renderWidget().describeHandlers(set);
  if (set.empty() && _handlerIds.empty()) return;
  auto& registry = binding().handlers();
  std::vector<std::pair<std::string, std::int64_t>> ids;
  ids.reserve(set.entries().size());
  bool changed = false;
  for (auto& entry : set.entries()) {
    const auto& event = entry.first;
    auto& handler = entry.second;
    auto it = std::find_if(_handlerIds.begin(), _handlerIds.end(), [&](const auto& p) { return p.first == event; });
    if (it != _handlerIds.end()) {
      registry.set(it->second, std::move(handler));
      ids.emplace_back(event, it->second);
      it->second = 0;  // kept
    } else {
      ids.emplace_back(event, registry.add(std::move(handler)));
      changed = true;
    }
  }
  for (const auto& [event, id] : _handlerIds) {
    if (id != 0) {
      registry.remove(id);
      changed = true;
    }
  }
  _handlerIds = std::move(ids);
  // A new callback under a kept id doesn't count as a change, since the snapshot shows only names
  // and ids.
  if (changed) owner().markRenderChanged();
}

}  // namespace tk
