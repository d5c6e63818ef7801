/*
 * Each widget here pairs an options value with a child and passes both to the Primitive base,
 * whose options() the methods read back. Layout methods size and position the child, paint methods
 * draw around it, and writeProps reports the options as JSON. Widgets that move or scale their
 * child override childTransform beside paint, and the two have to describe the same placement. The
 * changeFrom overrides compare with the previous widget, so that a purely visual change asks for a
 * repaint and not for a new layout.
 */
#pragma once

#include <optional>
#include <vector>

#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/duration.hpp"
#include "toolkit/ui/render_object_widget.hpp"

// Box-model primitives: a decorated box and the single-child layout wrappers.
namespace tk {

// Width, height and constraints apply to the box between margin and padding. A width of 100 with
// padding 10 on both sides leaves 80 for the child, and a margin of 5 on both sides makes the
// whole widget 110 wide where the parent allows it.
struct BoxOptions {
  std::optional<double> width;
  std::optional<double> height;
  BoxConstraints constraints;
  EdgeInsets padding;
  EdgeInsets margin;
  // Fills stack in the order colour, gradient, image, so a later one covers an earlier one where
  // it is opaque.
  std::optional<Color> color;
  std::optional<LinearGradient> gradient;
  std::optional<DecorationImage> image;
  std::optional<Border> border;
  std::optional<DashedOutline> dashedOutline;
  // Not used when the shape is a circle, whose radii come from the box's shorter side.
  BorderRadius borderRadius;
  std::vector<BoxShadow> shadows;
  BoxShape shape = BoxShape::rectangle;
  // When set, the child gets loosened constraints and is placed in the free space; when unset, it
  // gets the box's inner constraints as they are.
  std::optional<Alignment> alignment;  // of the child
  // Any value but none clips the child to the box's shape. The image is clipped to that shape
  // either way.
  ClipBehavior clip = ClipBehavior::none;

  // Decides whether the box itself counts as hit, so a new kind of decoration belongs in this test
  // too. A colour counts as soon as it is set, even a fully transparent one, while padding, size
  // or radius alone do not.
  bool isDecorated() const { return color || gradient || image || border || dashedOutline || !shadows.empty(); }
  // Memberwise, so a newly added field takes part in the comparison without further work.
  friend bool operator==(const BoxOptions&, const BoxOptions&) = default;
};

// A box: size, constraints, padding and margin, fill (colour, gradient, image),
// border or dashed outline, corner radii, shadows. `Container` in other toolkits.
class Box final : public Primitive<Box, BoxOptions> {
 public:
  explicit Box(BoxOptions options, WidgetPtr child = nullptr) : Primitive(std::move(options), std::move(child)) {}
  // The same kind as SizedBox, which writes the same width and height keys.
  std::string_view kind() const override { return "box"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
  std::optional<Rect> childPaintClip(const RenderObjectElement& self, const RenderObjectElement& child) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement& self, Offset position) const override;
};

using Container = Box;

struct SizedBoxOptions {
  std::optional<double> width;
  std::optional<double> height;
  friend bool operator==(const SizedBoxOptions&, const SizedBoxOptions&) = default;
};

// A fixed size, or a gap: `tk::SizedBox({.height = 16})`.
class SizedBox final : public Primitive<SizedBox, SizedBoxOptions> {
 public:
  explicit SizedBox(SizedBoxOptions options, WidgetPtr child = nullptr)
      : Primitive(options, std::move(child)) {}
  static SizedBox square(double side, WidgetPtr child = nullptr) { return SizedBox({side, side}, std::move(child)); }
  // Infinite sides ask for as much room as possible; computeIntrinsic passes over them and asks
  // the child instead.
  static SizedBox expand(WidgetPtr child = nullptr) { return SizedBox({kInfinity, kInfinity}, std::move(child)); }
  // Zero is a set value, not an absent one, so both sides are fixed at nothing.
  static SizedBox shrink() { return SizedBox({0.0, 0.0}); }
  std::string_view kind() const override { return "box"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
};

// The child gets the constraints less the insets, and the insets are added back to its size.
class Padding final : public Primitive<Padding, EdgeInsets> {
 public:
  Padding(EdgeInsets padding, WidgetPtr child) : Primitive(padding, std::move(child)) {}
  const EdgeInsets& padding() const noexcept { return options(); }
  std::string_view kind() const override { return "padding"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
};

struct AlignOptions {
  Alignment alignment = Alignment::center();
  // A factor sizes the widget as a multiple of the child: 1.5 around a child 40 wide asks for 60.
  // Without one the widget takes all bounded width, or the child's width when the width is
  // unbounded.
  std::optional<double> widthFactor;
  std::optional<double> heightFactor;
  friend bool operator==(const AlignOptions&, const AlignOptions&) = default;
};

// Places a child inside an area that may be larger; the child is laid out loosely so that it can
// stay smaller.
class Align final : public Primitive<Align, AlignOptions> {
 public:
  Align(AlignOptions options, WidgetPtr child) : Primitive(options, std::move(child)) {}
  std::string_view kind() const override { return "align"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
};

// A function, not a type; it relies on the centre default in AlignOptions.
inline Align Center(WidgetPtr child) { return Align({}, std::move(child)); }

class ConstrainedBox final : public Primitive<ConstrainedBox, BoxConstraints> {
 public:
  ConstrainedBox(BoxConstraints constraints, WidgetPtr child) : Primitive(constraints, std::move(child)) {}
  const BoxConstraints& constraints() const noexcept { return options(); }
  std::string_view kind() const override { return "constrained"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  // The parameter hides the accessor of the same name, so the implementation reads the widget's
  // own limits through options().
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
};

// The ratio is width over height, so 2 makes a box 300 wide 150 high. The child gets tight
// constraints of the resulting size.
class AspectRatio final : public Primitive<AspectRatio, double> {
 public:
  AspectRatio(double ratio, WidgetPtr child) : Primitive(ratio, std::move(child)) {}
  std::string_view kind() const override { return "aspectRatio"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  double computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const override;
};

// Scales its child down (or up) to fit, as `fit` says.
class FittedBox final : public Primitive<FittedBox, BoxFit> {
 public:
  // The child comes before the options here, unlike in the sibling constructors, which lets the
  // fit be left to its default.
  explicit FittedBox(WidgetPtr child, BoxFit fit = BoxFit::scaleDown) : Primitive(fit, std::move(child)) {}
  std::string_view kind() const override { return "fitted"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  // Covers the whole widget because fits such as cover can scale the child beyond it; paint pushes
  // a matching clip.
  std::optional<Rect> childPaintClip(const RenderObjectElement& self, const RenderObjectElement&) const override {
    return Rect{0, 0, self.size().width, self.size().height};
  }
  void paint(PaintContext& context) const override;
  Matrix childTransform(const RenderObjectElement& self, const RenderObjectElement& child) const override;
};

// Paints its child at `opacity` (0..1). Opacity does not stop taps.
class Opacity final : public Primitive<Opacity, double> {
 public:
  Opacity(double opacity, WidgetPtr child) : Primitive(opacity, std::move(child)) {}
  double opacity() const noexcept { return options(); }
  std::string_view kind() const override { return "opacity"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void paint(PaintContext& context) const override;
  RenderChange changeFrom(const RenderObjectWidget& old) const override;
};

struct TransformOptions {
  double rotation = 0;  // radians, clockwise
  double scaleX = 1;
  double scaleY = 1;
  // Applied after rotation and scale, so it is not itself turned or scaled.
  Offset translation;
  // The fixed point of rotation and scale, taken relative to the widget's own size.
  Alignment origin = Alignment::center();
  friend bool operator==(const TransformOptions&, const TransformOptions&) = default;
};

class Transform final : public Primitive<Transform, TransformOptions> {
 public:
  Transform(TransformOptions options, WidgetPtr child) : Primitive(options, std::move(child)) {}
  // The factories leave the other fields at their neutral defaults: no turn, scale 1, no shift.
  static Transform rotate(double radians, WidgetPtr child) { return Transform({.rotation = radians}, std::move(child)); }
  static Transform scale(double s, WidgetPtr child) { return Transform({.scaleX = s, .scaleY = s}, std::move(child)); }
  static Transform translate(Offset o, WidgetPtr child) { return Transform({.translation = o}, std::move(child)); }
  std::string_view kind() const override { return "transform"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void paint(PaintContext& context) const override;
  Matrix childTransform(const RenderObjectElement& self, const RenderObjectElement& child) const override;
  RenderChange changeFrom(const RenderObjectWidget& old) const override;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

// Moves its child by a fraction of the child's own size.
class FractionalTranslation final : public Primitive<FractionalTranslation, Offset> {
 public:
  // The offset is in fractions, not pixels: {0.5, 0} moves a child 80 wide by 40 to the right.
  FractionalTranslation(Offset translation, WidgetPtr child) : Primitive(translation, std::move(child)) {}
  std::string_view kind() const override { return "fractionalTranslation"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void paint(PaintContext& context) const override;
  Matrix childTransform(const RenderObjectElement& self, const RenderObjectElement& child) const override;
  RenderChange changeFrom(const RenderObjectWidget& old) const override;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

// An oval fills the full box, while a circle takes the shorter side as its diameter and is
// centred: 100 by 60 gives an ellipse of that size or a circle 60 across.
enum class ClipShape { rect, roundedRect, oval, circle };

struct ClipOptions {
  ClipShape shape = ClipShape::rect;
  // Read for roundedRect alone.
  BorderRadius borderRadius;
  friend bool operator==(const ClipOptions&, const ClipOptions&) = default;
};

class Clip final : public Primitive<Clip, ClipOptions> {
 public:
  Clip(ClipOptions options, WidgetPtr child) : Primitive(options, std::move(child)) {}
  std::string_view kind() const override { return "clip"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  // The bounding rectangle whatever the shape; the exact outline is applied in paint and hitTest.
  std::optional<Rect> childPaintClip(const RenderObjectElement& self, const RenderObjectElement&) const override {
    return Rect{0, 0, self.size().width, self.size().height};
  }
  void paint(PaintContext& context) const override;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

// These helpers fill ClipOptions by position, so they depend on shape being declared before
// borderRadius.
inline Clip ClipRect(WidgetPtr child) { return Clip({ClipShape::rect, {}}, std::move(child)); }
inline Clip ClipRRect(BorderRadius radius, WidgetPtr child) {
  return Clip({ClipShape::roundedRect, radius}, std::move(child));
}
inline Clip ClipOval(WidgetPtr child) { return Clip({ClipShape::oval, {}}, std::move(child)); }
inline Clip ClipCircle(WidgetPtr child) { return Clip({ClipShape::circle, {}}, std::move(child)); }

// Painting uses one blur of the larger sigma, while writeProps reports both when they differ.
struct BlurOptions {
  double sigmaX = 0;
  double sigmaY = 0;
  friend bool operator==(const BlurOptions&, const BlurOptions&) = default;
};

// Blurs what lies behind it, under its child.
class BackdropBlur final : public Primitive<BackdropBlur, BlurOptions> {
 public:
  BackdropBlur(BlurOptions options, WidgetPtr child) : Primitive(options, std::move(child)) {}
  std::string_view kind() const override { return "backdropBlur"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void paint(PaintContext& context) const override;
  RenderChange changeFrom(const RenderObjectWidget& old) const override;
};

struct ShimmerOptions {
  Color baseColor{0xFFE0E0E0};
  Color highlightColor{0xFFF5F5F5};
  Duration period = std::chrono::milliseconds(1500);
  // When false the child is painted as it is, without the highlight.
  bool enabled = true;
  friend bool operator==(const ShimmerOptions&, const ShimmerOptions&) = default;
};

// A loading placeholder the host animates with a moving highlight.
class Shimmer final : public Primitive<Shimmer, ShimmerOptions> {
 public:
  Shimmer(ShimmerOptions options, WidgetPtr child) : Primitive(options, std::move(child)) {}
  std::string_view kind() const override { return "shimmer"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void paint(PaintContext& context) const override;
  RenderChange changeFrom(const RenderObjectWidget& old) const override;
};

}  // namespace tk
