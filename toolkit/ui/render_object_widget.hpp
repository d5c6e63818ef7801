#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/base/json.hpp"
#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/element.hpp"
#include "toolkit/ui/handler_registry.hpp"
#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/render_node.hpp"
#include "toolkit/ui/rendering/layout_context.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {

class HitTestResult;
class PaintContext;

// What a new widget of the same type changes in its node.
enum class RenderChange { none, paint, layout };

// A primitive: a widget that appears in the render tree as one node of `kind`,
// with its properties written as data and its callbacks registered by id. It
// also lays its node out, paints it and hit-tests it; the defaults are those
// of a transparent wrapper (children laid out with the same constraints, at
// the origin; the node as big as the biggest).
class RenderObjectWidget : public Widget {
 public:
  virtual std::string_view kind() const = 0;
  virtual std::span<const WidgetPtr> children() const { return {}; }
  virtual void writeProps(nlohmann::ordered_json& /*props*/) const {}
  // True when `oldWidget` (same type) shows the same properties: no redraw.
  virtual bool sameRenderProps(const RenderObjectWidget& oldWidget) const = 0;
  // What differs from `oldWidget`; a layout unless the kind knows better.
  virtual RenderChange changeFrom(const RenderObjectWidget& oldWidget) const {
    return sameRenderProps(oldWidget) ? RenderChange::none : RenderChange::layout;
  }
  virtual void describeHandlers(HandlerSet& /*handlers*/) const {}

  // Constraints go down, the size comes up; children are placed with
  // `context.positionChild`.
  virtual Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const;
  virtual double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const;
  virtual void paint(PaintContext& context) const;
  // The node's children under `position` (its own coordinates), topmost
  // first, then the node itself; adds itself to `result` when hit.
  virtual bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const;
  virtual bool hitTestSelf(const RenderObjectElement& /*self*/, Offset /*position*/) const { return false; }
  // The children under `position`, topmost first, through their transforms; true when one was hit.
  bool hitTestChildren(HitTestResult& result, RenderObjectElement& self, Offset position) const;
  // The transform from `child`'s coordinates to this node's (its offset by default).
  virtual Matrix childTransform(const RenderObjectElement& self, const RenderObjectElement& child) const;
  // Whether the node's paint draws `child` (an offstage child or a hidden
  // child of an indexed stack is laid out, not painted).
  virtual bool paintsChild(const RenderObjectElement& /*self*/, const RenderObjectElement& /*child*/) const {
    return true;
  }
  // The rectangle, in this node's coordinates, its paint clips `child` to
  // (the bounds of a rounded clip); none when it does not clip.
  virtual std::optional<Rect> childPaintClip(const RenderObjectElement& /*self*/,
                                             const RenderObjectElement& /*child*/) const {
    return std::nullopt;
  }
  // The node's layout owns its children's widgets (layout builders, lazy lists).
  virtual bool buildsChildrenInLayout() const { return false; }

  std::unique_ptr<Element> createElement() const override;

 protected:
  using Widget::Widget;
};

// Per-node data a kind keeps between layouts (a text layout, a list's extents).
struct LayoutState {
  virtual ~LayoutState() = default;
};

class RenderObjectElement : public Element {
 public:
  using Element::Element;
  ~RenderObjectElement() override;

  const RenderObjectWidget& renderWidget() const noexcept {
    return static_cast<const RenderObjectWidget&>(widget());
  }
  std::string_view kind() const { return renderWidget().kind(); }
  const nlohmann::ordered_json& props() const;
  const std::vector<std::pair<std::string, std::int64_t>>& handlers() const noexcept { return _handlerIds; }
  // The id registered for `event`, or 0.
  std::int64_t handlerId(std::string_view event) const;

  void forEachChild(FunctionRef<void(Element&)> visit) const override;
  // The render elements directly below this one, through component elements.
  void forEachRenderChild(FunctionRef<void(RenderObjectElement&)> visit) const;
  RenderObjectElement* asRenderObject() override { return this; }
  RenderObjectElement* renderParent() const;

  RenderNode snapshot() const;

  // Geometry, valid after a frame's layout.
  Size size() const noexcept { return _size; }
  Offset offset() const noexcept { return _offset; }  // in the render parent's coordinates
  const BoxConstraints& constraints() const noexcept { return _constraints; }
  bool hasSize() const noexcept { return _laidOut; }
  bool needsLayout() const noexcept { return _needsLayout; }
  bool isRelayoutBoundary() const noexcept { return _relayoutBoundary; }
  // From this node's coordinates to the view's, through every ancestor's transform.
  Matrix transformToView() const;
  // The node's box in the view (the bounding box, when transformed).
  Rect rectInView() const;

  Size layout(RenderPipeline& pipeline, const BoxConstraints& constraints, bool parentUsesSize);
  double intrinsic(RenderPipeline& pipeline, IntrinsicDimension dimension, double extent);
  void setOffset(Offset offset);
  void markNeedsLayout();
  void markNeedsPaint();

  // The kind's own data, made on first use.
  template <class T>
  T& layoutState() {
    if (auto* existing = dynamic_cast<T*>(_state.get())) return *existing;
    auto made = std::make_unique<T>();
    auto& ref = *made;
    _state = std::move(made);
    return ref;
  }
  template <class T>
  T* layoutStateOrNull() const {
    return dynamic_cast<T*>(_state.get());
  }

 protected:
  void mount(Element* parent) override;
  void update(const WidgetPtr& newWidget) override;
  void deactivate() override;
  void activate() override;
  void unmount() override;
  std::unique_ptr<Element> forgetChild(Element& child) override;

 private:
  friend class LayoutContext;
  friend class RenderPipeline;

  void updateHandlers();
  void rebuildChildrenInLayout(std::span<const WidgetPtr> widgets);
  void markParentNeedsLayout();
  void markAncestorsCompose();

  std::vector<std::unique_ptr<Element>> _children;
  std::vector<Element*> _previousChildren;  // scratch, kept to spare allocations
  mutable std::optional<nlohmann::ordered_json> _props;
  std::vector<std::pair<std::string, std::int64_t>> _handlerIds;

  // Layout and paint.
  Size _size;
  Offset _offset;
  BoxConstraints _constraints;
  std::unique_ptr<LayoutState> _state;
  std::shared_ptr<const Picture> _picture;
  Rect _paintedRect;  // in the view, last frame
  bool _laidOut = false;
  bool _needsLayout = true;
  bool _relayoutBoundary = false;
  bool _parentUsesSize = true;
  bool _needsPaint = true;
  bool _needsCompose = true;  // a descendant repaints
  bool _inDirtyList = false;
};

// Base of the primitives: typed options compared field by field, children kept
// as given. `Self` is the primitive's own class.
template <class Self, class Options>
class Primitive : public RenderObjectWidget {
 public:
  const Options& options() const noexcept { return _options; }
  std::span<const WidgetPtr> children() const override { return _children; }
  bool sameRenderProps(const RenderObjectWidget& oldWidget) const override {
    return _options == static_cast<const Self&>(oldWidget)._options;
  }

 protected:
  explicit Primitive(Options options, WidgetList children = {}, Key key = {})
      : RenderObjectWidget(std::move(key)), _options(std::move(options)), _children(std::move(children)) {
    std::erase(_children, nullptr);
  }
  Primitive(Options options, WidgetPtr child, Key key = {})
      : Primitive(std::move(options), child ? WidgetList{std::move(child)} : WidgetList{}, std::move(key)) {}

  Options _options;
  WidgetList _children;
};

// Shown in place of a widget whose build failed.
class ErrorWidget final : public RenderObjectWidget {
 public:
  explicit ErrorWidget(std::string message) : _message(std::move(message)) {}
  std::string_view kind() const override { return "error"; }
  void writeProps(nlohmann::ordered_json& props) const override { props["message"] = _message; }
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement&, Offset) const override { return true; }
  bool sameRenderProps(const RenderObjectWidget& old) const override {
    return _message == static_cast<const ErrorWidget&>(old)._message;
  }
  const std::string& message() const noexcept { return _message; }

 private:
  std::string _message;
};

}  // namespace tk
