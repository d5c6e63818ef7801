// Layout, paint and hit testing of the box-model primitives.
#include <algorithm>
#include <array>
#include <cmath>

#include "toolkit/ui/rendering/gradient_shader.hpp"
#include "toolkit/ui/rendering/hit_test_result.hpp"
#include "toolkit/ui/rendering/image_slot.hpp"
#include "toolkit/ui/rendering/layout_helpers.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

namespace layout {
// Draws a striped bar over `where`. The clip comes first because stripes start and end outside the
// rectangle, and the closing Pop must balance it or later items would stay clipped.
void paintOverflowMarker(std::vector<DisplayItem>& items, Rect where) {
  items.push_back(PushClip{RRect{where, {}}, {}});
  items.push_back(DrawRect{where, solid(Color(0xFFFFEB3B))});
  // Stripes are 6 wide, repeat every 12 and lean right by the bar's height, so the first starts
  // that far to the left. With left 0 and height 10 it runs from -10..-4 at the bottom to 0..6 at
  // the top.
  for (double x = where.left - where.height; x < where.right(); x += 12) {
    Path stripe;
    stripe.moveTo({x, where.bottom()}).lineTo({x + 6, where.bottom()}).lineTo({x + 6 + where.height, where.top});
    stripe.lineTo({x + where.height, where.top}).close();
    items.push_back(DrawPath{std::move(stripe), solid(Color(0xFF212121)), std::nullopt});
  }
  items.push_back(Pop{});
}
// Answers the part of the image to read, in image units, and where to draw it. For cover, a 400 by
// 200 image in a 100 by 100 box scales by max(0.25, 0.5) = 0.5 to 200 by 100. Centred, the visible
// 100 by 100 cuts 50 off the left, which is 100 in the image, so the source is {100, 0, 200, 200}.
FittedRects fitRects(BoxFit fit, Alignment alignment, Size natural, Rect box) {
  // An image without area has no scale, so both rectangles come back empty.
  if (natural.width <= 0 || natural.height <= 0) return {{}, {}};
  Size out = natural;
  const double sx = box.width / natural.width, sy = box.height / natural.height;
  switch (fit) {
    case BoxFit::fill: out = {box.width, box.height}; break;
    case BoxFit::contain: out = {natural.width * std::min(sx, sy), natural.height * std::min(sx, sy)}; break;
    case BoxFit::cover: out = {natural.width * std::max(sx, sy), natural.height * std::max(sx, sy)}; break;
    case BoxFit::fitWidth: out = {box.width, natural.height * sx}; break;
    case BoxFit::fitHeight: out = {natural.width * sy, box.height}; break;
    case BoxFit::none: break;
    case BoxFit::scaleDown: {
      const double k = std::min(1.0, std::min(sx, sy));
      out = {natural.width * k, natural.height * k};
      break;
    }
  }
  // What overflows the box is cut from the image, by the same alignment.
  const Size shown{std::min(out.width, box.width), std::min(out.height, box.height)};
  // Converts drawn lengths back into image lengths, separately per axis because fill may stretch
  // them unequally.
  const double kx = natural.width / out.width, ky = natural.height / out.height;
  const Offset cut = alignedOffset(alignment, out, shown);
  const Offset at = alignedOffset(alignment, {box.width, box.height}, shown);
  return {{cut.dx * kx, cut.dy * ky, shown.width * kx, shown.height * ky},
          {box.left + at.dx, box.top + at.dy, shown.width, shown.height}};
}

// Splits the image into a 3 by 3 grid around the slice: corners keep their size while they fit,
// edges stretch along one axis and the centre along both. Pieces come row by row, and those
// without area are left out.
std::vector<FittedRects> ninePatchRects(Size natural, Rect centerSlice, Rect box) {
  std::vector<FittedRects> pieces;
  if (natural.width <= 0 || natural.height <= 0) return pieces;
  // The slice is kept inside the image.
  const double sl = std::clamp(centerSlice.left, 0.0, natural.width);
  // Clamping from sl upward keeps the columns in order, even if the slice ends before it starts.
  const double sr = std::clamp(centerSlice.right(), sl, natural.width);
  const double st = std::clamp(centerSlice.top, 0.0, natural.height);
  const double sb = std::clamp(centerSlice.bottom(), st, natural.height);
  // Edges of the three columns and rows, in the image and in the box.
  auto edges = [](double first, double last, double size, double start, double extent) {
    const double fixed = first + (size - last);
    // When the two fixed ends do not fit, both shrink by the same factor. An image 30 wide with
    // slice 10..20 has ends of 10 and 10: a box 100 wide gets edges 0, 10, 90, 100, and a box 10
    // wide has k = 0.5 and gets 0, 5, 5, 10, with no middle column.
    const double k = fixed > extent && fixed > 0 ? extent / fixed : 1.0;
    return std::array<double, 4>{start, start + first * k, start + extent - (size - last) * k, start + extent};
  };
  const std::array<double, 4> srcX{0, sl, sr, natural.width};
  const std::array<double, 4> srcY{0, st, sb, natural.height};
  const auto dstX = edges(sl, sr, natural.width, box.left, box.width);
  const auto dstY = edges(st, sb, natural.height, box.top, box.height);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const Rect src{srcX[column], srcY[row], srcX[column + 1] - srcX[column], srcY[row + 1] - srcY[row]};
      const Rect dst{dstX[column], dstY[row], dstX[column + 1] - dstX[column], dstY[row + 1] - dstY[row]};
      if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) continue;
      pieces.push_back({src, dst});
    }
  }
  return pieces;
}

// Lays the child out in what the insets leave, then adds them back. Without a child the insets
// alone make the size, still held to the constraints.
Size layoutPadded(LayoutContext& context, const BoxConstraints& constraints, const EdgeInsets& e) {
  if (context.childCount() == 0) return constraints.constrain({e.horizontal(), e.vertical()});
  const Size child = context.layoutChild(0, deflate(constraints, e));
  context.positionChild(0, {e.left, e.top});
  return constraints.constrain(inflate(child, e));
}

}  // namespace layout

namespace {

using layout::alignedOffset;

// The box's own constraints from its fixed sizes and constraints, as the child sees them before padding.
BoxConstraints ownConstraints(const BoxOptions& o) {
  BoxConstraints own = o.constraints;
  if (o.width) own = own.tightenWidth(*o.width);
  if (o.height) own = own.tightenHeight(*o.height);
  return own;
}

// A circle takes the shorter side as its diameter and ignores the border radius: a 100 by 60
// rectangle gives a circle 60 across, starting 20 from the left.
RRect shapeOf(const BoxOptions& o, Rect r) {
  if (o.shape == BoxShape::circle) {
    const double d = std::min(r.width, r.height);
    return RRect{{r.left + (r.width - d) / 2, r.top + (r.height - d) / 2, d, d}, BorderRadius::circular(d / 2)};
  }
  return RRect{r, o.borderRadius};
}

// The first test keeps a border with no sides from counting as uniform, since paintBorder
// dereferences b.top.
bool uniform(const Border& b) {
  return b.top && b.top == b.right && b.top == b.bottom && b.top == b.left;
}

void paintBorder(PaintContext& context, const Border& b, const RRect& shape) {
  if (uniform(b)) {
    if (b.top->width > 0) context.add(DrawBorder{shape, b.top->color, Stroke{.width = b.top->width, .align = StrokeAlign::inside}});
    return;
  }
  // Sides of their own: each drawn inside the box's edge.
  const Rect r = shape.rect;
  auto side = [&](const std::optional<BorderSide>& s, Offset from, Offset to, Offset inward) {
    if (!s || s->width <= 0) return;
    // A stroke is centred on its line, so it moves in by half its width to stay inside the edge: a
    // top side 4 wide at y 0 is drawn at y 2 and covers 0 to 4.
    const Offset shift = inward * (s->width / 2);
    context.add(DrawLine{from + shift, to + shift, s->color, Stroke{.width = s->width, .cap = StrokeCap::butt}});
  };
  side(b.top, {r.left, r.top}, {r.right(), r.top}, {0, 1});
  side(b.bottom, {r.left, r.bottom()}, {r.right(), r.bottom()}, {0, -1});
  side(b.left, {r.left, r.top}, {r.left, r.bottom()}, {1, 0});
  side(b.right, {r.right(), r.top}, {r.right(), r.bottom()}, {-1, 0});
}

// Along is the axis being measured, across the other one. With 4 left, 6 right, 1 top and 2
// bottom, a width query gets 10 along and 3 across.
double insetsAlong(const EdgeInsets& e, IntrinsicDimension d) {
  return d == IntrinsicDimension::minWidth || d == IntrinsicDimension::maxWidth ? e.horizontal() : e.vertical();
}
double insetsAcross(const EdgeInsets& e, IntrinsicDimension d) {
  return d == IntrinsicDimension::minWidth || d == IntrinsicDimension::maxWidth ? e.vertical() : e.horizontal();
}
bool isWidth(IntrinsicDimension d) { return d == IntrinsicDimension::minWidth || d == IntrinsicDimension::maxWidth; }

}  // namespace

// Works from the outside in: margin, the box's own sizes, then padding. The size is built up in
// reverse, and the child's position counts from the widget's outer corner, so it includes the
// margin.
Size Box::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const auto& o = options();
  const BoxConstraints outer = layout::deflate(constraints, o.margin);
  const BoxConstraints box = outer.enforce(ownConstraints(o));
  const BoxConstraints inner = layout::deflate(box, o.padding);
  Size boxSize;
  if (context.childCount() == 0) {
    boxSize = box.constrain(layout::expandWithin(box));
  } else if (o.alignment) {
    const Size child = context.layoutChild(0, inner.loosen());
    // Takes all the room on a bounded axis; an unbounded one has no maximum to fill, so the
    // child's own length is used.
    const Size space{inner.hasBoundedWidth() ? inner.maxWidth : child.width,
                     inner.hasBoundedHeight() ? inner.maxHeight : child.height};
    const Size innerSize = inner.constrain(space);
    boxSize = box.constrain(layout::inflate(innerSize, o.padding));
    // Measured again from the final size, because constraining may have changed it. With 170 of
    // content width, a centred child 50 wide, a left margin of 10 and left padding of 5, the child
    // lands at 10 + 5 + 60 = 75.
    const Size content{boxSize.width - o.padding.horizontal(), boxSize.height - o.padding.vertical()};
    context.positionChild(0, Offset{o.margin.left + o.padding.left, o.margin.top + o.padding.top} +
                                 alignedOffset(*o.alignment, content, child));
  } else {
    const Size child = context.layoutChild(0, inner);
    boxSize = box.constrain(layout::inflate(child, o.padding));
    context.positionChild(0, {o.margin.left + o.padding.left, o.margin.top + o.padding.top});
  }
  for (std::size_t i = 1; i < context.childCount(); ++i) context.layoutChild(i, inner);
  return constraints.constrain(layout::inflate(boxSize, o.margin));
}

// `extent` is the length on the other axis. Margin and padding there are taken off before the
// child is asked, and those along the measured axis are added to its answer: a child of 40 with
// padding 5 and margin 10 on each side gives 70.
double Box::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const auto& o = options();
  const auto fixed = isWidth(dimension) ? o.width : o.height;
  // A fixed size already includes the padding, so just the margin is added.
  if (fixed) return *fixed + insetsAlong(o.margin, dimension);
  const double across = std::max(0.0, extent - insetsAcross(o.margin, dimension) - insetsAcross(o.padding, dimension));
  const double child = context.childCount() > 0 ? context.child(0, dimension, across) : 0;
  return child + insetsAlong(o.padding, dimension) + insetsAlong(o.margin, dimension);
}

// Leaves the margin out, in step with the rectangle that paint uses. The result is the bounding
// rectangle, also for a circle or rounded corners.
std::optional<Rect> Box::childPaintClip(const RenderObjectElement& self, const RenderObjectElement&) const {
  const auto& o = options();
  if (o.clip == ClipBehavior::none) return std::nullopt;
  const Size s = self.size();
  return Rect{o.margin.left, o.margin.top, std::max(0.0, s.width - o.margin.horizontal()),
              std::max(0.0, s.height - o.margin.vertical())};
}

// The order decides what covers what: shadows, colour, gradient, image, children, then border and
// dashed outline on top of the children. Each pushClip needs its pop on the same path, or the clip
// would reach into what is drawn next.
void Box::paint(PaintContext& context) const {
  const auto& o = options();
  const Size s = context.size();
  const Rect r{o.margin.left, o.margin.top, std::max(0.0, s.width - o.margin.horizontal()),
               std::max(0.0, s.height - o.margin.vertical())};
  const RRect shape = shapeOf(o, r);
  for (const auto& shadow : o.shadows) {
    context.add(DrawShadow{shape, shadow.color, shadow.offset, shadow.blurRadius, shadow.spreadRadius, false});
  }
  if (o.color) context.add(DrawRRect{shape, solid(*o.color)});
  if (o.gradient) context.add(DrawRRect{shape, linearGradientShader(*o.gradient, r)});
  if (o.image) {
    // Until the picture is decoded the box shows its fill.
    if (auto data = ImageSlot::resolve(context.self(), context.self().binding().pipeline(), o.image->asset)) {
      // The fitted image is rectangular, so this clip gives it the round corners or circular edge.
      context.pushClip(shape);
      if (o.image->centerSlice) {
        for (const auto& piece : layout::ninePatchRects(data->naturalSize, *o.image->centerSlice, r)) {
          context.add(DrawImage{data, piece.src, piece.dst, o.image->opacity, std::nullopt, BlendMode::srcOver});
        }
      } else {
        const auto rects = layout::fitRects(o.image->fit, o.image->alignment, data->naturalSize, r);
        context.add(DrawImage{std::move(data), rects.src, rects.dst, o.image->opacity, std::nullopt, BlendMode::srcOver});
      }
      context.pop();
    }
  }
  const bool clip = o.clip != ClipBehavior::none;
  if (clip) context.pushClip(shape);
  context.paintChildren();
  if (clip) context.pop();
  if (o.border) paintBorder(context, *o.border, shape);
  if (o.dashedOutline) {
    const auto& d = *o.dashedOutline;
    context.add(DrawBorder{shape, d.color,
                           Stroke{.width = d.strokeWidth, .align = StrokeAlign::inside, .dashes = {d.dashLength, d.gapLength}}});
  }
}

// An undecorated box does not claim taps on its own empty area.
bool Box::hitTestSelf(const RenderObjectElement&, Offset) const { return options().isDecorated(); }

Size SizedBox::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const BoxConstraints c = constraints.enforce(BoxConstraints::tightFor(options().width, options().height));
  if (context.childCount() == 0) return c.constrain({});
  const Size s = context.layoutChild(0, c);
  context.positionChild(0, {});
  return c.constrain(s);
}

double SizedBox::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const auto fixed = isWidth(dimension) ? options().width : options().height;
  // An infinite side, as from expand(), is a wish to fill and no natural length, so the child is
  // asked instead.
  if (fixed && std::isfinite(*fixed)) return *fixed;
  return context.childCount() > 0 ? context.child(0, dimension, extent) : 0;
}

Size Padding::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  return layout::layoutPadded(context, constraints, options());
}

double Padding::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const auto& e = options();
  // Clamped because insets larger than the offered extent would otherwise ask the child about a
  // negative length.
  const double across = std::max(0.0, extent - insetsAcross(e, dimension));
  return (context.childCount() > 0 ? context.child(0, dimension, across) : 0) + insetsAlong(e, dimension);
}

Size Align::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const auto& o = options();
  if (context.childCount() == 0) {
    return constraints.constrain(layout::expandWithin(constraints));
  }
  const Size child = context.layoutChild(0, constraints.loosen());
  // A factor wins over filling, even on a bounded axis. The result is constrained afterwards, so
  // the alignment below uses the final size and not w and h.
  const double w = o.widthFactor ? child.width * *o.widthFactor
                                 : (constraints.hasBoundedWidth() ? constraints.maxWidth : child.width);
  const double h = o.heightFactor ? child.height * *o.heightFactor
                                  : (constraints.hasBoundedHeight() ? constraints.maxHeight : child.height);
  const Size size = constraints.constrain({w, h});
  context.positionChild(0, alignedOffset(o.alignment, size, child));
  return size;
}

Size ConstrainedBox::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const BoxConstraints c = constraints.enforce(options());
  if (context.childCount() == 0) return c.constrain({});
  const Size s = context.layoutChild(0, c);
  context.positionChild(0, {});
  return s;
}

double ConstrainedBox::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const double child = context.childCount() > 0 ? context.child(0, dimension, extent) : 0;
  return isWidth(dimension) ? options().constrainWidth(child) : options().constrainHeight(child);
}

Size AspectRatio::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  // A ratio of zero or less falls back to 1, which keeps the divisions below meaningful.
  const double ratio = options() > 0 ? options() : 1;
  Size size;
  if (constraints.isTight()) {
    // Tight constraints permit one size, so the ratio gives way.
    size = constraints.smallest();
  } else {
    double width = constraints.maxWidth;
    double height;
    if (std::isfinite(width)) {
      height = width / ratio;
    } else {
      height = constraints.maxHeight;
      width = height * ratio;
    }
    // Each step repairs one limit and recomputes the other side, maxima first and minima last.
    // With ratio 2 and room for 300 by 100, width 300 asks for height 150; the height is cut to
    // 100 and the width becomes 200. A later step may upset an earlier one, and the final
    // constrain then settles it at the cost of the ratio.
    if (width > constraints.maxWidth) { width = constraints.maxWidth; height = width / ratio; }
    if (height > constraints.maxHeight) { height = constraints.maxHeight; width = height * ratio; }
    if (width < constraints.minWidth) { width = constraints.minWidth; height = width / ratio; }
    if (height < constraints.minHeight) { height = constraints.minHeight; width = height * ratio; }
    size = constraints.constrain({width, height});
  }
  if (context.childCount() > 0) {
    context.layoutChild(0, BoxConstraints::tight(size));
    context.positionChild(0, {});
  }
  return size;
}

double AspectRatio::computeIntrinsic(IntrinsicContext&, IntrinsicDimension dimension, double extent) const {
  // Without a finite length on the other axis there is nothing to derive from.
  if (!std::isfinite(extent)) return 0;
  return isWidth(dimension) ? extent * options() : extent / options();
}

namespace {
// The scale and placement of a child fitted into a box.
struct Fit {
  double sx = 1, sy = 1;
  Offset at;
};
// Like layout::fitRects, but yields a scale and an offset and centres the child. For cover, a 50
// by 50 child in a 100 by 50 box is scaled by 2 to 100 by 100, and the offset (0, -25) spreads the
// excess evenly over top and bottom.
Fit fitInto(BoxFit fit, Size box, Size child) {
  if (child.width <= 0 || child.height <= 0) return {};
  double sx = box.width / child.width, sy = box.height / child.height;
  switch (fit) {
    case BoxFit::fill: break;
    case BoxFit::contain: sx = sy = std::min(sx, sy); break;
    case BoxFit::cover: sx = sy = std::max(sx, sy); break;
    case BoxFit::fitWidth: sy = sx; break;
    case BoxFit::fitHeight: sx = sy; break;
    case BoxFit::none: sx = sy = 1; break;
    case BoxFit::scaleDown: sx = sy = std::min(1.0, std::min(sx, sy)); break;
  }
  const Size scaled{child.width * sx, child.height * sy};
  return {sx, sy, alignedOffset(Alignment::center(), box, scaled)};
}
}  // namespace

Size FittedBox::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  if (context.childCount() == 0) return constraints.smallest();
  const Size child = context.layoutChild(0, BoxConstraints{});
  context.positionChild(0, {});
  // As big as the child, scaled to fit, keeping its aspect where the constraints allow.
  Size size = child;
  if (child.width > 0 && child.height > 0) {
    const double k = std::min(constraints.maxWidth / child.width, constraints.maxHeight / child.height);
    // scaleDown enlarges nothing: under a maximum of 100 by 100, a 50 by 50 child keeps its size,
    // while contain makes it 100 by 100. A 200 by 100 child gets k = 0.5 and 100 by 50 either way.
    if (options() != BoxFit::scaleDown || k < 1) size = {child.width * k, child.height * k};
  }
  return constraints.constrain(size);
}

Matrix FittedBox::childTransform(const RenderObjectElement& self, const RenderObjectElement& child) const {
  const Fit f = fitInto(options(), self.size(), child.size());
  return Matrix::translation(f.at) * Matrix::scaling(f.sx, f.sy);
}

void FittedBox::paint(PaintContext& context) const {
  if (context.childCount() == 0) return;
  context.pushClip(RRect{{0, 0, context.size().width, context.size().height}, {}});
  context.pushTransform(childTransform(context.self(), context.child(0)));
  // childTransform already holds the whole placement, so the child's own offset is cancelled here.
  context.paintChild(0, -context.child(0).offset());
  context.pop();
  context.pop();
}

void Opacity::paint(PaintContext& context) const {
  const double a = std::clamp(options(), 0.0, 1.0);
  // Fully transparent children are not painted at all, and fully opaque ones skip the extra layer.
  if (a <= 0) return;
  if (a >= 1) return context.paintChildren();
  context.pushOpacity(a);
  context.paintChildren();
  context.pop();
}

RenderChange Opacity::changeFrom(const RenderObjectWidget& old) const {
  return sameRenderProps(old) ? RenderChange::none : RenderChange::paint;
}

namespace {
// Read from right to left: move the origin to zero, scale, rotate, move back, then translate.
// Scaling by 2 about the centre of a 100 by 50 box takes (0, 0) to (-50, -25), then (-100, -50),
// then back to (-50, -25). Another order could scale or turn the translation as well.
Matrix transformOf(const TransformOptions& o, Size size) {
  const Offset origin = alignedOffset(o.origin, size, {});
  return Matrix::translation(o.translation) * Matrix::translation(origin) * Matrix::rotation(o.rotation) *
         Matrix::scaling(o.scaleX, o.scaleY) * Matrix::translation(-origin);
}
}  // namespace

Matrix Transform::childTransform(const RenderObjectElement& self, const RenderObjectElement& child) const {
  // Includes the child's offset, which paint leaves to paintChildren.
  return transformOf(options(), self.size()) * Matrix::translation(child.offset());
}

void Transform::paint(PaintContext& context) const {
  const Matrix m = transformOf(options(), context.size());
  if (m.isIdentity()) return context.paintChildren();
  context.pushTransform(m);
  context.paintChildren();
  context.pop();
}

namespace {
// Transformed children are hit where they are drawn, whatever the node's own box.
bool hitTransformedChildren(const RenderObjectWidget& w, HitTestResult& result, RenderObjectElement& self, Offset position) {
  const bool hit = w.hitTestChildren(result, self, position);
  // The widget joins the result after its children were tested, and just when one was hit; it
  // claims nothing by itself.
  if (hit) result.add(self, position);
  return hit;
}
}  // namespace

bool Transform::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  return hitTransformedChildren(*this, result, self, position);
}

bool FractionalTranslation::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  return hitTransformedChildren(*this, result, self, position);
}

RenderChange Transform::changeFrom(const RenderObjectWidget& old) const {
  return sameRenderProps(old) ? RenderChange::none : RenderChange::paint;
}

Matrix FractionalTranslation::childTransform(const RenderObjectElement&, const RenderObjectElement& child) const {
  const Size s = child.size();
  // The fraction is resolved against the child's laid-out size: dx 0.5 on a child 80 wide gives
  // 40.
  return Matrix::translation(child.offset() + Offset{options().dx * s.width, options().dy * s.height});
}

void FractionalTranslation::paint(PaintContext& context) const {
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    const Size s = context.child(i).size();
    // Passes the shift alone, since paintChild adds the child's own offset; childTransform has to
    // add both.
    context.paintChild(i, {options().dx * s.width, options().dy * s.height});
  }
}

RenderChange FractionalTranslation::changeFrom(const RenderObjectWidget& old) const {
  return sameRenderProps(old) ? RenderChange::none : RenderChange::paint;
}

namespace {
// Shared by paint and hitTest so that taps follow the visible outline.
RRect clipShape(const ClipOptions& o, Size s) {
  const Rect r{0, 0, s.width, s.height};
  switch (o.shape) {
    case ClipShape::rect: return {r, {}};
    case ClipShape::roundedRect: return {r, o.borderRadius};
    case ClipShape::oval: return {r, BorderRadius::all(Radius::elliptical(s.width / 2, s.height / 2))};
    case ClipShape::circle: {
      const double d = std::min(s.width, s.height);
      return {{(s.width - d) / 2, (s.height - d) / 2, d, d}, BorderRadius::circular(d / 2)};
    }
  }
  return {r, {}};
}

// Whether a point lies inside a rounded rectangle (elliptical corners).
bool insideRRect(const RRect& rr, Offset p) {
  const Rect& r = rr.rect;
  // The right and bottom edges are exclusive, so a point on the line between two neighbours
  // belongs to one of them.
  if (p.dx < r.left || p.dy < r.top || p.dx >= r.right() || p.dy >= r.bottom()) return false;
  auto outsideCorner = [&](Radius rad, double cx, double cy) {
    if (rad.x <= 0 || rad.y <= 0) return false;
    const double dx = (p.dx - cx) / rad.x, dy = (p.dy - cy) / rad.y;
    // The ellipse equation about the corner's centre. With a radius of 10 at the top left of a box
    // at 0, point (1, 1) gives 0.81 + 0.81 = 1.62 and lies outside, while (5, 5) gives 0.5 and
    // lies inside.
    return dx * dx + dy * dy > 1;
  };
  const auto& k = rr.radii;
  // The curve matters just within a corner's own radius rectangle; a point in none of the four
  // counts as inside.
  if (p.dx < r.left + k.topLeft.x && p.dy < r.top + k.topLeft.y)
    return !outsideCorner(k.topLeft, r.left + k.topLeft.x, r.top + k.topLeft.y);
  if (p.dx > r.right() - k.topRight.x && p.dy < r.top + k.topRight.y)
    return !outsideCorner(k.topRight, r.right() - k.topRight.x, r.top + k.topRight.y);
  if (p.dx < r.left + k.bottomLeft.x && p.dy > r.bottom() - k.bottomLeft.y)
    return !outsideCorner(k.bottomLeft, r.left + k.bottomLeft.x, r.bottom() - k.bottomLeft.y);
  if (p.dx > r.right() - k.bottomRight.x && p.dy > r.bottom() - k.bottomRight.y)
    return !outsideCorner(k.bottomRight, r.right() - k.bottomRight.x, r.bottom() - k.bottomRight.y);
  return true;
}
}  // namespace

void Clip::paint(PaintContext& context) const {
  context.pushClip(clipShape(options(), context.size()));
  context.paintChildren();
  context.pop();
}

bool Clip::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  // Rejects the point before any child is asked, so parts cut away by the clip cannot be tapped.
  if (!insideRRect(clipShape(options(), self.size()), position)) return false;
  return RenderObjectWidget::hitTest(result, self, position);
}

void BackdropBlur::paint(PaintContext& context) const {
  const Size s = context.size();
  context.add(PushBlur{std::max(options().sigmaX, options().sigmaY), true, {0, 0, s.width, s.height}});
  // Popped before the children are painted, so the blur applies to what is already drawn and
  // leaves the children sharp.
  context.pop();
  context.paintChildren();
}

RenderChange BackdropBlur::changeFrom(const RenderObjectWidget& old) const {
  return sameRenderProps(old) ? RenderChange::none : RenderChange::paint;
}

void Shimmer::paint(PaintContext& context) const {
  const auto& o = options();
  if (!o.enabled) return context.paintChildren();
  // The placeholder's shapes take the base colour with a highlight band across.
  const Size s = context.size();
  // Isolates the children. The srcIn layer keeps the gradient just where this layer already has
  // pixels; without it the gradient would also combine with whatever was painted behind the
  // widget.
  context.add(PushBlend{BlendMode::srcOver});
  context.paintChildren();
  context.add(PushBlend{BlendMode::srcIn});
  // The band is centred: on a width of 200 the base colour holds to 60, gives way to the highlight
  // at 100 and is back at 140.
  context.add(DrawRect{{0, 0, s.width, s.height},
                       Shader{.kind = Shader::Kind::linear, .from = {0, 0}, .to = {s.width, 0},
                              .colors = {o.baseColor, o.highlightColor, o.baseColor}, .stops = {0.3, 0.5, 0.7}}});
  // The first pop merges the gradient into the children, the second puts the result over what lies
  // behind.
  context.pop();
  context.pop();
}

RenderChange Shimmer::changeFrom(const RenderObjectWidget& old) const {
  return sameRenderProps(old) ? RenderChange::none : RenderChange::paint;
}

}  // namespace tk
