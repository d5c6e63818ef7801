/*
 * Builds the page frames and runs widget builders inside layout. SafeArea and Scaffold read the
 * media query, turn it into insets for their layout primitives, and strip what they used from the
 * media query their child sees. LayoutBuilder works with LayoutBuildingElement: layout asks
 * whether the last build is stale, runs the builder through the element, then hands the result
 * over as children. The staleness flag ties the two phases together, since changes seen outside
 * layout only set it and request another layout.
 */
#include <algorithm>
#include <exception>
#include <span>
#include <vector>

#include "toolkit/base/exception_text.hpp"
#include "toolkit/ui/build_owner.hpp"
#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets/layout_builder.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

// An enabled side gets the larger of the device padding and the minimum, a disabled side just the
// minimum. With a top padding of 47 and a minimum of 16, the result is 47 when top is on and 16
// when it is off.
WidgetPtr SafeArea::build(BuildContext& context) const {
  const auto padding = MediaQuery::paddingOf(context);
  const auto& o = _options;
  const EdgeInsets applied{
      o.left ? std::max(padding.left, o.minimum.left) : o.minimum.left,
      o.top ? std::max(padding.top, o.minimum.top) : o.minimum.top,
      o.right ? std::max(padding.right, o.minimum.right) : o.minimum.right,
      o.bottom ? std::max(padding.bottom, o.minimum.bottom) : o.minimum.bottom,
  };
  // The same four flags go to removePadding, so a nested SafeArea does not add an applied side
  // twice, while a disabled side stays visible to descendants.
  return SafeAreaPadding(applied, MediaQuery::removePadding(context, _child, o.left, o.top, o.right, o.bottom));
}

void SafeAreaPadding::writeProps(Json& p) const { p["padding"] = props::insets(options()); }

WidgetPtr Scaffold::build(BuildContext& context) const {
  const auto& o = _options;
  const Color background = o.backgroundColor ? *o.backgroundColor : Theme::of(context).scaffoldBackgroundColor;
  const double inset = o.resizeToAvoidBottomInset ? MediaQuery::viewInsetsOf(context).bottom : 0;
  WidgetPtr body = _body;
  body = MediaQuery::removeViewInsets(context, body, o.resizeToAvoidBottomInset);  // always: the body keeps its place
  body = ScaffoldBackground(background, body);
  // Order matters: ScaffoldLayout takes child 0 as the body and child 1 as the bar.
  WidgetList children{body};
  if (o.bottomNavigationBar) children.push_back(o.bottomNavigationBar);
  return ScaffoldLayout({background, inset, o.extendBody, static_cast<bool>(o.bottomNavigationBar)},
                        std::move(children));
}

std::optional<Color> ScaffoldBackground::maybeOf(BuildContext& context) {
  const auto* scope = context.dependOnInheritedWidgetOfExactType<ScaffoldBackground>();
  return scope != nullptr ? std::optional<Color>(scope->color()) : std::nullopt;
}

void ScaffoldLayout::writeProps(Json& p) const {
  p["backgroundColor"] = props::color(options().backgroundColor);
  if (options().bottomInset != 0) p["bottomInset"] = props::number(options().bottomInset);
  if (options().extendBody) p["extendBody"] = true;
}

// LayoutBuilder

void LayoutBuildingElement::buildInLayout(FunctionRef<void()> build) {
  // Cleared before the build runs, so a mark set during it survives and causes another build.
  _stale = false;
  _pending = &build;
  // The pending pointer refers to a parameter of this call. The guard clears it even when the
  // build throws, otherwise a later performRebuild would call through a dangling pointer.
  struct Reset {
    const FunctionRef<void()>*& pending;
    ~Reset() { pending = nullptr; }
  } reset{_pending};
  rebuild(true);
}

WidgetPtr LayoutBuildingElement::guardedBuild(FunctionRef<WidgetPtr()> build) {
  try {
    return build();
  } catch (...) {
    const auto error = std::current_exception();
    owner().reportBuildError(error);
    return ErrorWidget(widget().typeName() + ": " + describeException(error));
  }
}

void LayoutBuildingElement::update(const WidgetPtr& newWidget) {
  _stale = true;
  RenderObjectElement::update(newWidget);
}

void LayoutBuildingElement::performRebuild() {
  // A pending function means buildInLayout started this rebuild, so the builder runs now, while
  // constraints are known.
  if (_pending != nullptr) {
    (*_pending)();
    return;
  }
  // Rebuilt outside layout (a value its builders read changed): the next layout builds.
  _stale = true;
  markNeedsLayout();
}

namespace {
// builtFor has meaning only once built is true.
struct LayoutBuilderState final : LayoutState {
  BoxConstraints builtFor;
  bool built = false;
};
}  // namespace

std::unique_ptr<Element> LayoutBuilder::createElement() const {
  return std::make_unique<LayoutBuildingElement>(nullptr);
}

Size LayoutBuilder::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  auto& self = static_cast<LayoutBuildingElement&>(context.self());
  auto& state = self.layoutState<LayoutBuilderState>();
  // The builder is skipped only if nothing is stale and the constraints equal those of the last
  // build.
  if (self.buildIsStale() || !state.built || state.builtFor != constraints) {
    WidgetPtr child;
    self.buildInLayout([&] { child = self.guardedBuild([&] { return _builder(self, constraints); }); });
    state.builtFor = constraints;
    state.built = true;
    // A null result from the builder becomes an empty span, which leaves the node without a child
    // and makes it take the smallest allowed size below.
    context.rebuildChildren(child ? std::span<const WidgetPtr>(&child, 1) : std::span<const WidgetPtr>());
  }
  if (context.childCount() == 0) return constraints.smallest();
  const Size size = context.layoutChild(0, constraints);
  context.positionChild(0, {});
  return constraints.constrain(size);
}

}  // namespace tk
