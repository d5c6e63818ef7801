#pragma once

#include <functional>

#include <nlohmann/json_fwd.hpp>

#include "toolkit/paint/display_list.hpp"

namespace tk {

// The list as the browser page draws it in a canvas. Compact: fields at their
// default are left out. Numbers are logical pixels; the page scales by "dpr".
//
//   {"size": [w, h], "dpr": 3, "background": 0xAARRGGBB?, "damage": [rect, ...]?,
//    "items": [item, ...]}
//
// Values:
//   rect    [left, top, width, height]
//   point   [x, y]
//   rrect   [left, top, width, height] when square, else followed by the corner
//           radii clockwise as canvas roundRect takes them:
//           [l, t, w, h, tlX, tlY, trX, trY, brX, brY, blX, blY]
//   colour  an integer 0xAARRGGBB (not premultiplied)
//   shader  a colour for a solid fill, else
//           {"type": "linear", "from": point, "to": point, "colors": [...], "stops": [...]?}
//           {"type": "radial", "center": point, "radius": r, "colors", "stops"?}
//           {"type": "sweep", "center": point, "start": rad, "end": rad, "colors", "stops"?}
//           (stops left out: evenly spread; sweep angles clockwise from the x axis,
//           colours outside [start, end] clamp to the first and last); linear and
//           radial ones may add "tile": "repeated" | "mirror" | "decal" (what lies
//           beyond the ends: the gradient again, back and forth, or nothing;
//           left out: the end colours)
//   path    {"verbs": [0 moveTo | 1 lineTo | 2 cubicTo | 3 close, ...],
//            "points": [x0, y0, x1, y1, ...] (1 point per moveTo/lineTo, 3 per cubicTo),
//            "evenOdd": true?}
//   stroke  {"width": w, "align": "inside" | "outside"?, "cap": "round" | "square"?,
//            "dashes": [on, off, ...]?}  (align only for rects and rrects)
//   blend   "srcOver" | "multiply" | "screen" | "overlay" | "darken" | "lighten" |
//           "plus" | "srcIn" | "dstIn" | "dstOut" | "clear" | "src"
//
// Items, by "op":
//   "rect"      {"rect", "fill": shader}
//   "rrect"     {"rrect", "fill": shader}
//   "path"      {"path", "fill": shader, "stroke"?}  (with a stroke: stroked, not filled)
//   "border"    {"rrect", "color", "stroke"}  (the outline of the rrect)
//   "line"      {"from": point, "to": point, "color", "stroke"}
//   "shadow"    {"rrect", "color", "offset": point, "blur"?, "spread"?, "inset": true?}
//               outer: the rrect grown by spread, moved by offset, blurred with a
//               Gaussian of sigma blur/2, drawn under the box (not cut out of it);
//               inset: what lies inside the rrect but outside the rrect shrunk by
//               spread and moved by offset, blurred, clipped to the rrect.
//   "image"     {"source": path or address, "size": [natural w, h], "svg": true?,
//                "src": rect (natural coordinates), "dst": rect, "opacity"?,
//                "tint": colour? (replaces the colours, keeps the alpha), "blend"?}
//   "text"      {"text", "font", "weight"?, "italic"?, "size", "letterSpacing"?, "color",
//                "origin": point (baseline start), "width", "ascent", "descent",
//                "foreground": shader? (paints the glyphs instead of "color"),
//                "shadows": [{"color", "offset": point, "blur"?}, ...]?}
//               each shadow, first to last and under the glyphs: the glyphs in its
//               colour moved by offset, blurred with a Gaussian of sigma blur/2
//               (canvas shadowBlur = blur); drawn even when "color" is transparent
//   "clip"      {"rrect", "path"? (clips by the path instead), "antiAlias": false?}
//   "transform" {"matrix": [xx, yx, xy, yy, x0, y0]}  (canvas transform(a, b, c, d, e, f))
//   "opacity"   {"opacity"}  (the content drawn as one layer at that opacity)
//   "blur"      {"sigma", "backdrop": true?, "bounds": rect?}  (the content blurred;
//               backdrop: what lies behind bounds is blurred, the content drawn over it)
//   "blend"     {"mode": blend}  (the content drawn as one layer with that blend mode)
//   "mask"      {"rect", "shader"}  (the content drawn as one layer, then kept only
//               as far as the shader's alpha over rect goes: destination-in; nothing
//               of it shows outside rect)
//   "pop"       {}  (ends the innermost clip, transform or layer)
//   "picture"   {"offset": point, "items": [item, ...]}  (a recorded sub-list drawn
//               moved by offset; its pops never close what was open around it)
nlohmann::json toJson(const DisplayList& list);

// How one item is written, for a host that sends pictures and pixels apart
// from the list: `picture`, when set, writes a "picture" item instead of
// inlining it; `image`, when set, adds to an "image" item (an id of pixels
// the page already has).
struct ItemJsonOptions {
  std::function<nlohmann::json(const DrawPicture&)> picture;
  std::function<void(const DrawImage&, nlohmann::json& item)> image;
};
nlohmann::json toJson(const DisplayItem& item, const ItemJsonOptions& options);

}  // namespace tk
