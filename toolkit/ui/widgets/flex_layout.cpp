// Layout of rows, columns and wraps, and of stacks.
#include <algorithm>
#include <cmath>
#include <string>

#include "toolkit/ui/rendering/hit_test_result.hpp"
#include "toolkit/ui/rendering/layout_helpers.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace tk {

namespace {

using layout::crossOf;
using layout::mainOf;
using layout::offsetOf;
using layout::sizeOf;

// Null for a child that is not a Flexible. It checks just the child's own render widget, so a
// Flexible deeper inside another render widget gets no share.
const Flexible* flexibleOf(const RenderObjectElement& child) {
  return dynamic_cast<const Flexible*>(&child.renderWidget());
}

// How much a row or column ran past its space, kept for the marker.
struct FlexOverflow final : LayoutState {
  // In pixels along the main axis, 0 when the children fit. performLayout sets it on each run, so
  // a marker goes away once the children fit again.
  double overflow = 0;
};

// Leading space and the gap between children for a main-axis alignment.
std::pair<double, double> distribute(double free, std::size_t count, double spacing, int alignment) {
  // The alignment comes as an int so that Wrap can pass its WrapAlignment too. This works only
  // while both enums give matching names the same numbers; reordering one of them breaks wraps.
  const auto a = static_cast<MainAxisAlignment>(alignment);
  const double n = static_cast<double>(count);
  // When the children overrun, free space counts as none, so they pack from the start rather than
  // overlap or begin before the edge.
  free = std::max(0.0, free);
  switch (a) {
    case MainAxisAlignment::start: return {0, spacing};
    case MainAxisAlignment::end: return {free, spacing};
    case MainAxisAlignment::center: return {free / 2, spacing};
    // Three children with 60 free and spacing 10: spaceBetween gives {0, 40}, spaceAround {10, 30}
    // and spaceEvenly {15, 25}. The count tests avoid dividing by zero with no child or a single
    // one.
    case MainAxisAlignment::spaceBetween: return {0, spacing + (count > 1 ? free / (n - 1) : 0)};
    case MainAxisAlignment::spaceAround: return {count > 0 ? free / n / 2 : 0, spacing + (count > 0 ? free / n : 0)};
    case MainAxisAlignment::spaceEvenly: return {free / (n + 1), spacing + free / (n + 1)};
  }
  return {0, spacing};
}

}  // namespace

// Works in two passes: children without a share are measured first, then the flexible ones divide
// what is left. Only then are the node's size, the overflow and the child positions known.
Size Flex::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const auto& o = options();
  const Axis axis = direction();
  const bool horizontal = axis == Axis::horizontal;
  const double maxMain = horizontal ? constraints.maxWidth : constraints.maxHeight;
  const double maxCross = horizontal ? constraints.maxHeight : constraints.maxWidth;
  const bool bounded = std::isfinite(maxMain);
  const bool stretch = o.crossAxisAlignment == CrossAxisAlignment::stretch;
  const std::size_t n = context.childCount();

  auto childConstraints = [&](double minMain, double maxMainChild) {
    // Stretch makes the cross size tight, but only when it is bounded; an infinite minimum could
    // not be met.
    const double minCross = stretch && std::isfinite(maxCross) ? maxCross : 0;
    return horizontal ? BoxConstraints{minMain, maxMainChild, minCross, maxCross}
                      : BoxConstraints{minCross, maxCross, minMain, maxMainChild};
  };

  std::vector<Size> sizes(n);
  int totalFlex = 0;
  double allocated = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto* flexible = flexibleOf(context.child(i));
    // Put off to the second pass. That needs a finite main axis, since an unbounded one has no
    // free space to divide, and a flex above 0.
    if (flexible != nullptr && bounded && flexible->options().flex > 0) {
      totalFlex += flexible->options().flex;
      continue;
    }
    if (flexible != nullptr && !bounded) {
      context.pipeline().reportLayoutProblem(context.self(), "a flexible child in an unbounded " +
                                                                 std::string(kind()) + " takes its own size");
    }
    // No limit along the main axis: the child takes what it wants, and running past the end is
    // detected below instead of squeezing it.
    sizes[i] = context.layoutChild(i, childConstraints(0, kInfinity));
    allocated += mainOf(sizes[i], axis);
  }
  const double spacing = n > 1 ? o.spacing * static_cast<double>(n - 1) : 0;
  if (totalFlex > 0) {
    // With 300 available, 80 allocated, and 20 of spacing, 200 is free; flex 1 and 3 then get 50
    // and 150. If the plain children already overrun, the shares are 0.
    const double free = std::max(0.0, maxMain - allocated - spacing);
    const double perFlex = free / totalFlex;
    for (std::size_t i = 0; i < n; ++i) {
      const auto* flexible = flexibleOf(context.child(i));
      // Has to match the children the first pass skipped, or one would be laid out twice or not at
      // all. Boundedness needs no test here, as totalFlex is above 0 only when the axis is
      // bounded.
      if (flexible == nullptr || flexible->options().flex <= 0) continue;
      const double share = perFlex * flexible->options().flex;
      // A loose child may use less than its share. The rest is not handed to the other flexible
      // children; it stays free and goes to the main-axis alignment.
      const double minMain = flexible->options().fit == FlexFit::tight ? share : 0;
      sizes[i] = context.layoutChild(i, childConstraints(minMain, share));
      allocated += mainOf(sizes[i], axis);
    }
  }
  const double used = allocated + spacing;
  double crossSize = 0;
  for (const auto& s : sizes) crossSize = std::max(crossSize, crossOf(s, axis));
  if (stretch && std::isfinite(maxCross)) crossSize = maxCross;
  // An unbounded axis cannot be filled, so max falls back to the space used.
  const double wantedMain = o.mainAxisSize == MainAxisSize::max && bounded ? maxMain : used;
  const Size size = constraints.constrain(sizeOf(wantedMain, crossSize, axis));
  const double mainSize = mainOf(size, axis);
  // Read back from the final size because the constraints may have changed it; aligning against
  // the old value would misplace the children.
  crossSize = crossOf(size, axis);

  auto& overflow = context.self().layoutState<FlexOverflow>();
  // Half a pixel of slack keeps rounding in the shares from counting as an overflow: used 320.3 in
  // 320 gives 0, used 332 gives 12.
  overflow.overflow = used - mainSize > 0.5 ? used - mainSize : 0;
  if (overflow.overflow > 0) {
    context.pipeline().reportLayoutProblem(
        context.self(), std::string(kind()) + " overflowed by " + std::to_string(std::lround(overflow.overflow)) + " px");
  }

  // The spacing is already part of `used`, so what goes in is purely spare room, and the returned
  // gap includes the spacing again.
  auto [leading, gap] = distribute(mainSize - used, n, o.spacing, static_cast<int>(o.mainAxisAlignment));
  double position = leading;
  for (std::size_t i = 0; i < n; ++i) {
    const double childCross = crossOf(sizes[i], axis);
    double crossOffset = 0;
    switch (o.crossAxisAlignment) {
      case CrossAxisAlignment::start:
      case CrossAxisAlignment::stretch:
      case CrossAxisAlignment::baseline: crossOffset = 0; break;
      case CrossAxisAlignment::end: crossOffset = crossSize - childCross; break;
      case CrossAxisAlignment::center: crossOffset = (crossSize - childCross) / 2; break;
    }
    context.positionChild(i, offsetOf(position, crossOffset, axis));
    position += mainOf(sizes[i], axis) + gap;
  }
  return size;
}

// Along the main axis the children's sizes and the spacing add up; across it the largest child
// decides. A row asked for a width and a column asked for a height are both along the main axis.
double Flex::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const bool widthAsked = dimension == IntrinsicDimension::minWidth || dimension == IntrinsicDimension::maxWidth;
  const bool alongMain = widthAsked == (direction() == Axis::horizontal);
  const std::size_t n = context.childCount();
  // The children are asked without a limit here; `extent` is passed on only along the main axis.
  if (!alongMain) return context.maxOfChildren(dimension, kInfinity);
  double sum = n > 1 ? options().spacing * static_cast<double>(n - 1) : 0;
  for (std::size_t i = 0; i < n; ++i) sum += context.child(i, dimension, extent);
  return sum;
}

// Clips the children only after an overflowing layout, so children that fit may still paint
// outside the box.
void Flex::paint(PaintContext& context) const {
  const auto* overflow = context.self().layoutStateOrNull<FlexOverflow>();
  const bool clip = overflow != nullptr && overflow->overflow > 0;
  const Size s = context.size();
  if (clip) context.pushClip(RRect{{0, 0, s.width, s.height}, {}});
  context.paintChildren();
  if (clip) {
    context.pop();
    std::vector<DisplayItem> marker;
    // An 8 pixel strip at the end of the main axis, where the children are cut off. It is added
    // after the clip ends and the children are drawn, so it lies on top of them.
    const Rect where = direction() == Axis::horizontal ? Rect{s.width - 8, 0, 8, s.height} : Rect{0, s.height - 8, s.width, 8};
    layout::paintOverflowMarker(marker, where);
    for (auto& item : marker) context.add(std::move(item));
  }
}

// Fills runs greedily in child order, then places the runs across and the children along each run.
// Positions wait until the runs are complete, because alignment needs their final sizes.
Size Wrap::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const auto& o = options();
  const Axis axis = o.direction;
  const bool horizontal = axis == Axis::horizontal;
  const double maxMain = horizontal ? constraints.maxWidth : constraints.maxHeight;
  // A child may not be longer than a whole run, but is free across it, since the thickness of a
  // run comes from its children.
  const BoxConstraints childC = horizontal ? BoxConstraints{0, constraints.maxWidth, 0, kInfinity}
                                           : BoxConstraints{0, kInfinity, 0, constraints.maxHeight};
  // A stretch of neighbouring children, from `first` up to but not including `first + count`.
  // `main` includes the spacing between them and `cross` is that of the largest child.
  struct Run {
    std::size_t first = 0, count = 0;
    double main = 0, cross = 0;
  };
  std::vector<Run> runs;
  std::vector<Size> sizes(context.childCount());
  Run run;
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    sizes[i] = context.layoutChild(i, childC);
    const double m = mainOf(sizes[i], axis);
    // With 100 available, spacing 10 and children of 40, the second ends at 90 and fits, the third
    // would end at 140 and starts a new run. The first child of a run is taken without the test,
    // so no run is empty. The tiny margin absorbs rounding errors.
    if (run.count > 0 && run.main + o.spacing + m > maxMain + 1e-9) {
      runs.push_back(run);
      // Starts empty at child i, which is added just below; a count of 0 there means no spacing
      // goes before it.
      run = Run{i, 0, 0, 0};
    }
    run.main += (run.count > 0 ? o.spacing : 0) + m;
    run.cross = std::max(run.cross, crossOf(sizes[i], axis));
    ++run.count;
  }
  // The loop stores a run only when the next one begins, so the last is stored here. Without
  // children there are no runs.
  if (run.count > 0) runs.push_back(run);
  double mainExtent = 0, crossExtent = 0;
  for (const auto& r : runs) {
    mainExtent = std::max(mainExtent, r.main);
    crossExtent += r.cross;
  }
  if (runs.size() > 1) crossExtent += o.runSpacing * static_cast<double>(runs.size() - 1);
  const Size size = constraints.constrain(sizeOf(mainExtent, crossExtent, axis));
  const double mainSize = mainOf(size, axis), crossSize = crossOf(size, axis);
  // Runs are spread across the wrap with the same arithmetic as children along a run.
  auto [runLead, runGap] = distribute(crossSize - crossExtent, runs.size(), o.runSpacing, static_cast<int>(o.runAlignment));
  double crossPos = runLead;
  for (const auto& r : runs) {
    // Each run is aligned on its own, so a short last run has more free space than a full one.
    auto [lead, gap] = distribute(mainSize - r.main, r.count, o.spacing, static_cast<int>(o.alignment));
    double mainPos = lead;
    for (std::size_t i = r.first; i < r.first + r.count; ++i) {
      const double c = crossOf(sizes[i], axis);
      double within = 0;
      // Measured against the run's thickness, not the wrap's. Start keeps 0.
      if (o.crossAxisAlignment == WrapCrossAlignment::end) within = r.cross - c;
      if (o.crossAxisAlignment == WrapCrossAlignment::center) within = (r.cross - c) / 2;
      context.positionChild(i, offsetOf(mainPos, crossPos + within, axis));
      mainPos += mainOf(sizes[i], axis) + gap;
    }
    crossPos += r.cross + runGap;
  }
  return size;
}

// The smallest size along the main axis is that of the largest child, since every child can stand
// in a run of its own. For the other dimensions the children's sizes are added up.
double Wrap::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const bool widthAsked = dimension == IntrinsicDimension::minWidth || dimension == IntrinsicDimension::maxWidth;
  const bool alongMain = widthAsked == (options().direction == Axis::horizontal);
  if (alongMain && (dimension == IntrinsicDimension::minWidth || dimension == IntrinsicDimension::minHeight)) {
    return context.maxOfChildren(dimension, kInfinity);
  }
  double sum = 0;
  for (std::size_t i = 0; i < context.childCount(); ++i) sum += context.child(i, dimension, extent);
  return sum;
}

namespace {
// Null for a child without a Positioned as its render widget; layoutStack then sizes and aligns it
// as an ordinary one.
const Positioned* positionedOf(const RenderObjectElement& child) {
  return dynamic_cast<const Positioned*>(&child.renderWidget());
}

// Lays the stack's children out; returns its size.
Size layoutStack(LayoutContext& context, const BoxConstraints& constraints, const StackOptions& o) {
  // Loose by default, so children may be smaller than the stack. Expand forces them to the biggest
  // size allowed, and passthrough hands on the parent's constraints as they are.
  BoxConstraints nonPositioned = constraints.loosen();
  if (o.fit == StackFit::expand) nonPositioned = BoxConstraints::tight(constraints.biggest());
  if (o.fit == StackFit::passthrough) nonPositioned = constraints;
  bool any = false;
  Size size;
  std::vector<Size> sizes(context.childCount());
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    // Positioned children wait for the second pass: their edges are measured from the stack's
    // size, which only the other children decide.
    if (positionedOf(context.child(i)) != nullptr) continue;
    any = true;
    sizes[i] = context.layoutChild(i, nonPositioned);
    size = {std::max(size.width, sizes[i].width), std::max(size.height, sizes[i].height)};
  }
  // If no child sets a size, the stack takes the one expandWithin finds for the constraints.
  size = any ? constraints.constrain(size) : constraints.constrain(layout::expandWithin(constraints));
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    const auto* p = positionedOf(context.child(i));
    if (p == nullptr) {
      context.positionChild(i, layout::alignedOffset(o.alignment, size, sizes[i]));
      continue;
    }
    const auto& po = p->options();
    BoxConstraints c;
    if (po.left && po.right) {
      // Two opposite edges fix the size and win over an explicit width. In a stack 200 wide, left
      // 10 and right 30 give 160; edges that cross give 0.
      c = c.tightenWidth(std::max(0.0, size.width - *po.left - *po.right));
    } else if (po.width) {
      c = c.tightenWidth(*po.width);
    }
    if (po.top && po.bottom) {
      c = c.tightenHeight(std::max(0.0, size.height - *po.top - *po.bottom));
    } else if (po.height) {
      c = c.tightenHeight(*po.height);
    }
    const Size s = context.layoutChild(i, c);
    const Offset aligned = layout::alignedOffset(o.alignment, size, s);
    // Left wins over right. A right edge alone needs the child's laid out width: 200 - 30 - 50
    // puts a 50 wide child at 120. With neither edge, the stack's alignment decides, for each axis
    // separately.
    const double x = po.left ? *po.left : po.right ? size.width - *po.right - s.width : aligned.dx;
    const double y = po.top ? *po.top : po.bottom ? size.height - *po.bottom - s.height : aligned.dy;
    context.positionChild(i, {x, y});
  }
  return size;
}
}  // namespace

Size Stack::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  return layoutStack(context, constraints, options());
}

void Stack::paint(PaintContext& context) const {
  const bool clip = options().clip != ClipBehavior::none;
  if (clip) context.pushClip(RRect{{0, 0, context.size().width, context.size().height}, {}});
  context.paintChildren();
  if (clip) context.pop();
}

// Reports the same box that paint clips to. The two must change together, or callers would get a
// visible area that differs from what is drawn.
std::optional<Rect> Stack::childPaintClip(const RenderObjectElement& self, const RenderObjectElement&) const {
  if (options().clip == ClipBehavior::none) return std::nullopt;
  return Rect{0, 0, self.size().width, self.size().height};
}

// Finds the child's place by walking the children and compares it with the index. A node that is
// not among them gives false.
bool IndexedStack::paintsChild(const RenderObjectElement& self, const RenderObjectElement& child) const {
  std::size_t k = 0;
  bool painted = false;
  self.forEachRenderChild([&](RenderObjectElement& c) {
    if (&c == &child) painted = static_cast<int>(k) == index();
    ++k;
  });
  return painted;
}

// Lays out all children with the default options, not just the shown one, so switching the index
// does not by itself change the size.
Size IndexedStack::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  return layoutStack(context, constraints, StackOptions{});
}

void IndexedStack::paint(PaintContext& context) const {
  const int i = index();
  // A negative index or one past the end paints nothing.
  if (i >= 0 && static_cast<std::size_t>(i) < context.childCount()) context.paintChild(static_cast<std::size_t>(i));
}

// Tests only the shown child, so hidden ones below or above it take no input. The position is
// shifted into the child's coordinates, and this node is added after the child, and only if the
// child was hit.
bool IndexedStack::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  if (!layout::contains(self.size(), position)) return false;
  std::size_t k = 0;
  bool hit = false;
  const int i = index();
  self.forEachRenderChild([&](RenderObjectElement& child) {
    if (!hit && static_cast<int>(k) == i) hit = result.hitTestChild(child, position - child.offset());
    ++k;
  });
  if (hit) result.add(self, position);
  return hit;
}

Size Offstage::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  // Hidden children keep a layout (their state and sizes stay ready) but take no room.
  const Size s = RenderObjectWidget::performLayout(context, constraints);
  // Smallest is zero only if the parent allows it: under tight constraints a hidden node still has
  // the full size.
  return offstage() ? constraints.smallest() : s;
}

double Offstage::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  return offstage() ? 0 : context.maxOfChildren(dimension, extent);
}

void Offstage::paint(PaintContext& context) const {
  if (!offstage()) context.paintChildren();
}

bool Offstage::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  return !offstage() && RenderObjectWidget::hitTest(result, self, position);
}

}  // namespace tk
