#pragma once

#include <algorithm>
#include <vector>

#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/box_constraints.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/geometry.hpp"

// Small geometry shared by the primitives' layouts.
namespace tk {
class LayoutContext;
}

namespace tk::layout {

// Where `inner` goes inside `outer` for an alignment.
inline Offset alignedOffset(Alignment a, Size outer, Size inner) {
  return {(outer.width - inner.width) * (a.x + 1) / 2, (outer.height - inner.height) * (a.y + 1) / 2};
}

inline Size inflate(Size s, const EdgeInsets& e) { return {s.width + e.horizontal(), s.height + e.vertical()}; }

inline BoxConstraints deflate(const BoxConstraints& c, const EdgeInsets& e) { return c.deflate(e.horizontal(), e.vertical()); }

// As big as the constraints allow on bounded axes, as small on the others.
inline Size expandWithin(const BoxConstraints& c) {
  return {c.hasBoundedWidth() ? c.maxWidth : c.minWidth, c.hasBoundedHeight() ? c.maxHeight : c.minHeight};
}

inline bool contains(Size s, Offset p) { return p.dx >= 0 && p.dy >= 0 && p.dx < s.width && p.dy < s.height; }

inline double mainOf(Size s, Axis a) { return a == Axis::horizontal ? s.width : s.height; }
inline double crossOf(Size s, Axis a) { return a == Axis::horizontal ? s.height : s.width; }
inline Size sizeOf(double main, double cross, Axis a) {
  return a == Axis::horizontal ? Size{main, cross} : Size{cross, main};
}
inline Offset offsetOf(double main, double cross, Axis a) {
  return a == Axis::horizontal ? Offset{main, cross} : Offset{cross, main};
}

// Where an image of `natural` size goes in `box` for a fit and an alignment:
// the part of the image shown (`src`, image coordinates) and where (`dst`).
struct FittedRects {
  Rect src;
  Rect dst;
};
FittedRects fitRects(BoxFit fit, Alignment alignment, Size natural, Rect box);

// The nine pieces of a nine-patch image of `natural` size stretched over `box`
// around its `centerSlice`, row by row; pieces of no area are left out.
std::vector<FittedRects> ninePatchRects(Size natural, Rect centerSlice, Rect box);

// A child inset by `padding`; the node as big as the child plus the padding.
Size layoutPadded(LayoutContext& context, const BoxConstraints& constraints, const EdgeInsets& padding);

// A striped marker drawn where content overflows (debug look, every build).
void paintOverflowMarker(std::vector<DisplayItem>& items, Rect where);

}  // namespace tk::layout
