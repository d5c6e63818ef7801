/*
 * Declares rows, columns and wraps as option structs paired with widget classes that lay their
 * children out. Flex carries the shared layout, painting and props for both directions, and Row
 * and Column only fix its axis. Flexible does no layout of its own: Flex recognises it among its
 * children and reads its flex and fit to divide the space left over. Wrap stands apart from Flex
 * and breaks its children into runs.
 */
#pragma once

#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/render_object_widget.hpp"

// Rows, columns and wraps, and the children that share their free space.
namespace tk {

struct FlexOptions {
  MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
  CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
  // With max the widget fills a bounded main axis. In an unbounded one it takes the size of its
  // children, since there is nothing to fill.
  MainAxisSize mainAxisSize = MainAxisSize::max;
  // Counted between neighbours only, so n children have n - 1 gaps; the alignment may widen them.
  double spacing = 0;  // gap between children
  friend bool operator==(const FlexOptions&, const FlexOptions&) = default;
};

// The axis lives outside FlexOptions because it is fixed by the subclass; the constructor is
// protected so that a Flex is made through one.
class Flex : public Primitive<Flex, FlexOptions> {
 public:
  Axis direction() const noexcept { return _direction; }
  std::string_view kind() const override { return _direction == Axis::horizontal ? "row" : "column"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
  void paint(PaintContext& context) const override;

 protected:
  Flex(Axis direction, FlexOptions options, WidgetList children)
      : Primitive(options, std::move(children)), _direction(direction) {}

 private:
  Axis _direction;
};

class Row final : public Flex {
 public:
  explicit Row(WidgetList children) : Flex(Axis::horizontal, {}, std::move(children)) {}
  Row(FlexOptions options, WidgetList children) : Flex(Axis::horizontal, options, std::move(children)) {}
};

class Column final : public Flex {
 public:
  explicit Column(WidgetList children) : Flex(Axis::vertical, {}, std::move(children)) {}
  Column(FlexOptions options, WidgetList children) : Flex(Axis::vertical, options, std::move(children)) {}
};

struct FlexibleOptions {
  // Weight against the sum of all weights in the parent: 1 beside 3 gets a quarter of the free
  // space. At 0 or below the child is laid out at its own size, like a plain one.
  int flex = 1;
  // Loose lets the child be smaller than its share, tight makes it fill the share.
  FlexFit fit = FlexFit::loose;
  friend bool operator==(const FlexibleOptions&, const FlexibleOptions&) = default;
};

// A child of a row or column that takes a share of the free space.
class Flexible final : public Primitive<Flexible, FlexibleOptions> {
 public:
  Flexible(FlexibleOptions options, WidgetPtr child) : Primitive(options, std::move(child)) {}
  std::string_view kind() const override { return "flexible"; }
  void writeProps(nlohmann::ordered_json& props) const override;
};

// A flexible child that fills its share.
inline Flexible Expanded(WidgetPtr child, int flex = 1) {
  return Flexible({.flex = flex, .fit = FlexFit::tight}, std::move(child));
}
// Empty space taking a share.
Flexible Spacer(int flex = 1);

// `spacing` and `alignment` act along a run, `runSpacing` and `runAlignment` between runs, and
// `crossAxisAlignment` places a child within the thickness of its own run.
struct WrapOptions {
  Axis direction = Axis::horizontal;
  WrapAlignment alignment = WrapAlignment::start;
  double spacing = 0;
  WrapAlignment runAlignment = WrapAlignment::start;
  double runSpacing = 0;
  WrapCrossAlignment crossAxisAlignment = WrapCrossAlignment::start;
  friend bool operator==(const WrapOptions&, const WrapOptions&) = default;
};

class Wrap final : public Primitive<Wrap, WrapOptions> {
 public:
  explicit Wrap(WidgetList children) : Primitive({}, std::move(children)) {}
  Wrap(WrapOptions options, WidgetList children) : Primitive(options, std::move(children)) {}
  std::string_view kind() const override { return "wrap"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
};

}  // namespace tk
