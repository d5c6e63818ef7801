#pragma once

#include <optional>

#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/render_object_widget.hpp"

// Layers: children painted one over the other, the last on top. Taps reach the
// topmost layer that takes them, and pass through the ones that do not.
namespace tk {

struct StackOptions {
  Alignment alignment = Alignment::topLeft();
  StackFit fit = StackFit::loose;
  ClipBehavior clip = ClipBehavior::hardEdge;
  friend bool operator==(const StackOptions&, const StackOptions&) = default;
};

class Stack final : public Primitive<Stack, StackOptions> {
 public:
  explicit Stack(WidgetList children) : Primitive({}, std::move(children)) {}
  Stack(StackOptions options, WidgetList children) : Primitive(options, std::move(children)) {}
  std::string_view kind() const override { return "stack"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  std::optional<Rect> childPaintClip(const RenderObjectElement& self, const RenderObjectElement& child) const override;
  void paint(PaintContext& context) const override;
};

struct PositionedOptions {
  std::optional<double> left;
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  std::optional<double> width;
  std::optional<double> height;
  // Fills the stack: all four edges at zero.
  bool fills() const { return left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0 && !width && !height; }
  friend bool operator==(const PositionedOptions&, const PositionedOptions&) = default;
};

// A stack child placed by its edges.
class Positioned final : public Primitive<Positioned, PositionedOptions> {
 public:
  Positioned(PositionedOptions options, WidgetPtr child) : Primitive(options, std::move(child)) {}
  static Positioned fill(WidgetPtr child) { return Positioned({0.0, 0.0, 0.0, 0.0, {}, {}}, std::move(child)); }
  std::string_view kind() const override { return "positioned"; }
  void writeProps(nlohmann::ordered_json& props) const override;
};

// Shows one child of several, keeping the others (and their state) alive.
class IndexedStack final : public Primitive<IndexedStack, int> {
 public:
  IndexedStack(int index, WidgetList children) : Primitive(index, std::move(children)) {}
  int index() const noexcept { return options(); }
  std::string_view kind() const override { return "indexedStack"; }
  bool paintsChild(const RenderObjectElement& self, const RenderObjectElement& child) const override;
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

// Keeps its child alive but neither shows it nor lets it take taps.
class Offstage final : public Primitive<Offstage, bool> {
 public:
  Offstage(bool offstage, WidgetPtr child) : Primitive(offstage, std::move(child)) {}
  bool offstage() const noexcept { return options(); }
  std::string_view kind() const override { return "offstage"; }
  bool paintsChild(const RenderObjectElement&, const RenderObjectElement&) const override { return !offstage(); }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
  void paint(PaintContext& context) const override;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

// Shows its child or nothing; the child's state goes when hidden.
inline WidgetPtr Visibility(bool visible, WidgetPtr child) { return visible ? std::move(child) : nullptr; }

}  // namespace tk
