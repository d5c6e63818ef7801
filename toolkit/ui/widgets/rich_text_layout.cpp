// Layout and paint of text through the binding's text measurer.
#include <algorithm>
#include <cmath>

#include "toolkit/text/text_measurer.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/rendering/resolve_text_style.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace tk {

namespace {

// Turns the span tree into a flat run of segments, a span's own text before its children's.
// Neighbours whose resolved styles are equal are merged, so "ab" and "cd" in one style become the
// single segment "abcd".
void flatten(const TextSpan& span, const ResolvedTextStyle& parent, std::vector<TextSegment>& out) {
  const auto style = resolveTextStyle(parent, span.style);
  if (!span.text.empty()) {
    if (!out.empty() && out.back().style == style) {
      out.back().text += span.text;
    } else {
      out.push_back({span.text, style});
    }
  }
  // Children resolve against this span's style even when the span has no text of its own.
  for (const auto& child : span.children) flatten(child, style, out);
}

struct ParagraphState final : LayoutState {
  std::shared_ptr<const TextLayout> layout;
};

TextLayoutRequest requestFor(const RichTextOptions& o, double maxWidth) {
  TextLayoutRequest r;
  flatten(o.text, ResolvedTextStyle{}, r.segments);
  const auto& l = o.layout;
  r.softWrap = l.softWrap.value_or(true);
  // Without wrapping the width is unbounded, so a line is not broken to fit the box.
  r.maxWidth = r.softWrap ? maxWidth : kInfinity;
  r.maxLines = l.maxLines;
  r.ellipsis = l.overflow == TextOverflow::ellipsis;
  r.align = l.textAlign.value_or(TextAlign::start);
  r.textScale = o.textScaleFactor;
  return r;
}

}  // namespace

Size RichText::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  auto request = requestFor(options(), constraints.maxWidth);
  auto& text = context.text();
  auto laid = text.layout(request);
  // Cut lines, a line too wide, or more height than the box gives: the text does not fit.
  const auto overflows = [&constraints](const TextLayout& l) {
    return l.didOverflow || l.size.height > constraints.maxHeight + 1e-6;
  };
  if (const auto& shrink = options().layout.autoShrink; shrink && overflows(*laid)) {
    // Smaller steps of every segment's size until the text fits or the floor is reached.
    const double step = std::max(0.25, shrink->stepGranularity);
    double largest = 0;
    for (const auto& s : request.segments) largest = std::max(largest, s.style.fontSize);
    // The 1e-9 lets the minimum size itself be tried despite rounding. If nothing fits, the last
    // layout tried is kept.
    for (double size = largest - step; overflows(*laid) && size >= shrink->minFontSize - 1e-9; size -= step) {
      const double k = size / largest;
      // Each try scales a fresh copy of the request, so factors do not compound. With sizes 20 and
      // 10 and a step of 2, the first try has k = 0.9 and gives 18 and 9.
      auto smaller = request;
      for (auto& s : smaller.segments) s.style.fontSize *= k;
      laid = text.layout(smaller);
    }
  }
  // Kept on the node because paint draws this very layout, shrunk sizes included, rather than
  // measuring again.
  context.self().layoutState<ParagraphState>().layout = laid;
  return constraints.constrain(laid->size);
}

double RichText::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const bool width = dimension == IntrinsicDimension::minWidth || dimension == IntrinsicDimension::maxWidth;
  // Measures at the unshrunk font sizes and leaves the node's stored layout untouched.
  auto laid = context.text().layout(requestFor(options(), width ? kInfinity : extent));
  if (dimension == IntrinsicDimension::minWidth) return laid->minIntrinsicWidth;
  if (dimension == IntrinsicDimension::maxWidth) return laid->maxIntrinsicWidth;
  return laid->size.height;
}

// Returns null for a node that has no paragraph state or no stored layout yet.
std::shared_ptr<const TextLayout> RichText::laidOutText(const RenderObjectElement& node) {
  auto* state = node.layoutStateOrNull<ParagraphState>();
  return state != nullptr ? state->layout : nullptr;
}

void RichText::paint(PaintContext& context) const {
  const auto laid = laidOutText(context.self());
  if (!laid) return;
  const Size s = context.size();
  // The box may be smaller than the text after constraining; half a unit of slack avoids clipping
  // for rounding alone.
  const bool clip = laid->size.width > s.width + 0.5 || laid->size.height > s.height + 0.5;
  if (clip) context.pushClip(RRect{{0, 0, s.width, s.height}, {}});
  // The order sets the stacking: backgrounds go in first, then the text, then the decoration
  // lines.
  for (const auto& b : laid->backgrounds) context.add(DrawRect{b.rect, solid(b.color)});
  for (const auto& run : laid->runs) context.add(DrawText{run});
  for (const auto& d : laid->decorations) {
    context.add(DrawLine{d.from, d.to, d.color, Stroke{.width = d.thickness}});
  }
  if (clip) context.pop();
}

}  // namespace tk
