#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "toolkit/ui/function_ref.hpp"
#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/render_object_widget.hpp"

namespace tk {

// Builds its child from the constraints its node receives, during layout. It
// builds again when those constraints change, when it gets a new widget, and
// when an inherited value its builder read changes; a relayout under the same
// constraints keeps what was built.
class LayoutBuilder final : public RenderObjectWidget {
 public:
  using BuildFn = std::function<WidgetPtr(BuildContext&, const BoxConstraints&)>;
  explicit LayoutBuilder(BuildFn builder, Key key = {})
      : RenderObjectWidget(std::move(key)), _builder(std::move(builder)) {}

  std::string_view kind() const override { return "layoutBuilder"; }
  bool sameRenderProps(const RenderObjectWidget& /*oldWidget*/) const override { return true; }
  bool buildsChildrenInLayout() const override { return true; }
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  std::unique_ptr<Element> createElement() const override;

 private:
  BuildFn _builder;
};

// The element of primitives whose layout builds their children (layout
// builders, lazy lists). Their builders run with this element as context, so
// an inherited value they read makes the element build again, which here
// means: the next layout builds afresh.
class LayoutBuildingElement : public RenderObjectElement {
 public:
  using RenderObjectElement::RenderObjectElement;

  // Whether what the layout built is out of date (a new widget, or a change
  // of something the builders read).
  bool buildIsStale() const noexcept { return _stale; }
  // Runs `build` as this element's build: the dependencies it takes replace
  // those of the previous one. Later calls of builders outside it (items
  // built as a list scrolls) add theirs.
  void buildInLayout(FunctionRef<void()> build);
  // `build`'s widget, or an error node when it throws (the error goes to the
  // build owner, as a failing build's does).
  WidgetPtr guardedBuild(FunctionRef<WidgetPtr()> build);

 protected:
  void update(const WidgetPtr& newWidget) override;
  void performRebuild() override;

 private:
  const FunctionRef<void()>* _pending = nullptr;
  bool _stale = true;
};

}  // namespace tk
