/*
 * Turns painting and layout values into compact JSON properties. Floating-point values go through
 * number, and small converters such as color and offset are reused by larger ones such as border,
 * gradient and textStyle. Several converters leave out values that are unset or at their default,
 * so a reader must assume the same defaults. Enums are written as strings by the name overloads,
 * which makes those spellings part of the format.
 */
#include "toolkit/ui/painting/props_json.hpp"

#include <cmath>

namespace tk::props {

Json number(double v) {
  // Whole values are written as integers, so 12.0 becomes 12 while 12.5 stays a double. The 1e15
  // bound keeps the cast well inside int64 and within the range where doubles hold each integer
  // exactly.
  if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15) return static_cast<std::int64_t>(v);
  // JSON has no literal for infinity, so it is written as a string; a reader of these numbers must
  // accept both forms.
  if (!std::isfinite(v)) return v > 0 ? Json("inf") : Json("-inf");
  return v;
}

namespace {
Json cornerRadius(Radius r) {
  // A circular corner collapses to one number and an elliptical one becomes a pair: (8, 8) is
  // written as 8, and (8, 4) as [8, 4].
  if (r.x == r.y) return number(r.x);
  return Json::array({number(r.x), number(r.y)});
}
}  // namespace

// Written as an unsigned integer: opaque black, 0xFF000000, becomes 4278190080, which does not fit
// a signed 32-bit integer.
Json color(Color c) { return c.value; }
Json offset(Offset o) { return Json::array({number(o.dx), number(o.dy)}); }
Json size(Size s) { return Json::array({number(s.width), number(s.height)}); }

Json insets(const EdgeInsets& e) {
  return Json{{"left", number(e.left)}, {"top", number(e.top)}, {"right", number(e.right)},
              {"bottom", number(e.bottom)}};
}

Json alignment(Alignment a) { return Json::array({number(a.x), number(a.y)}); }

Json radius(const BorderRadius& r) {
  // Four equal corners share one value, which may itself be a pair. A reader therefore tells the
  // cases apart by type: a number or an array applies to all corners, an object names each one.
  if (r.topLeft == r.topRight && r.topLeft == r.bottomLeft && r.topLeft == r.bottomRight) {
    return cornerRadius(r.topLeft);
  }
  return Json{{"topLeft", cornerRadius(r.topLeft)},
              {"topRight", cornerRadius(r.topRight)},
              {"bottomLeft", cornerRadius(r.bottomLeft)},
              {"bottomRight", cornerRadius(r.bottomRight)}};
}

Json border(const Border& b) {
  Json out = Json::object();
  auto side = [&](const char* key, const std::optional<BorderSide>& s) {
    // An unset side gets no key, so a border without sides becomes an empty object. A side that is
    // set with width 0 is still written.
    if (s) out[key] = Json{{"color", color(s->color)}, {"width", number(s->width)}};
  };
  side("top", b.top);
  side("right", b.right);
  side("bottom", b.bottom);
  side("left", b.left);
  return out;
}

Json dashedOutline(const DashedOutline& d) {
  return Json{{"color", color(d.color)},
              {"width", number(d.strokeWidth)},
              {"dash", number(d.dashLength)},
              {"gap", number(d.gapLength)}};
}

Json shadows(const std::vector<BoxShadow>& s) {
  // Starts as an array so that an empty list is written as [] and not null. The order of the
  // shadows is kept.
  Json out = Json::array();
  for (const auto& sh : s) {
    out.push_back(Json{{"color", color(sh.color)},
                       {"offset", offset(sh.offset)},
                       {"blur", number(sh.blurRadius)},
                       {"spread", number(sh.spreadRadius)}});
  }
  return out;
}

// Has the same form as shadows, less the spread.
Json textShadows(const std::vector<Shadow>& s) {
  Json out = Json::array();
  for (const auto& sh : s) {
    out.push_back(Json{{"color", color(sh.color)}, {"offset", offset(sh.offset)}, {"blur", number(sh.blurRadius)}});
  }
  return out;
}

Json gradient(const LinearGradient& g) {
  Json out{{"begin", alignment(g.begin)}, {"end", alignment(g.end)}};
  // The assignment yields a reference to the stored element, so the pushes below fill the output
  // itself. A gradient without colours still gets an empty array.
  auto& cs = out["colors"] = Json::array();
  for (auto c : g.colors) cs.push_back(color(c));
  // A missing key stands for evenly spread colours, so empty stops are not written as [].
  if (!g.stops.empty()) {
    auto& st = out["stops"] = Json::array();
    for (auto s : g.stops) st.push_back(number(s));
  }
  if (g.tileMode != TileMode::clamp) out["tileMode"] = name(g.tileMode);
  if (g.transform) {
    const Matrix& m = *g.transform;
    // Readers take these by position: xx, yx, xy, yy, x0, y0, with yx ahead of xy.
    out["transform"] =
        Json::array({number(m.xx), number(m.yx), number(m.xy), number(m.yy), number(m.x0), number(m.y0)});
  }
  return out;
}

Json decorationImage(const DecorationImage& i) {
  Json out{{"asset", i.asset}, {"fit", name(i.fit)}};
  // Alignment and opacity are written only where they differ from DecorationImage's defaults,
  // centred and 1; changing those defaults changes what a missing key means. The fit has no such
  // shortcut and is written each time.
  if (!(i.alignment == Alignment::center())) out["alignment"] = alignment(i.alignment);
  if (i.opacity != 1) out["opacity"] = number(i.opacity);
  if (i.centerSlice) {
    const Rect& c = *i.centerSlice;
    // Written as edges, not as origin and size: left 10, top 10, width 20 and height 30 become
    // [10, 10, 30, 40]. The gradient rectangle in textStyle uses width and height instead.
    out["centerSlice"] = Json::array({number(c.left), number(c.top), number(c.right()), number(c.bottom())});
  }
  return out;
}

Json constraints(const BoxConstraints& c) {
  // Bounds at their defaults are left out, so unconstrained gives an empty object and a missing
  // maximum means unbounded. A width tight at 100 gives both minWidth and maxWidth as 100.
  Json out = Json::object();
  if (c.minWidth != 0) out["minWidth"] = number(c.minWidth);
  if (c.maxWidth != kInfinity) out["maxWidth"] = number(c.maxWidth);
  if (c.minHeight != 0) out["minHeight"] = number(c.minHeight);
  if (c.maxHeight != kInfinity) out["maxHeight"] = number(c.maxHeight);
  return out;
}

Json textStyle(const TextStyle& s) {
  // Tests whether each field is set, not what it holds, so an explicit italic of false is written
  // and stays distinct from an unset one.
  Json out = Json::object();
  if (s.fontFamily) out["family"] = *s.fontFamily;
  if (s.fontSize) out["size"] = number(*s.fontSize);
  // The enumerator's numeric value goes out, so renumbering the weights would change the output.
  if (s.fontWeight) out["weight"] = static_cast<int>(*s.fontWeight);
  if (s.italic) out["italic"] = *s.italic;
  if (s.color) out["color"] = color(*s.color);
  if (s.letterSpacing) out["letterSpacing"] = number(*s.letterSpacing);
  if (s.height) out["height"] = number(*s.height);
  if (s.decoration) out["decoration"] = name(*s.decoration);
  if (s.decorationColor) out["decorationColor"] = color(*s.decorationColor);
  if (s.backgroundColor) out["backgroundColor"] = color(*s.backgroundColor);
  // A list that is set but empty is written as [], which differs from no key at all.
  if (s.shadows) out["shadows"] = textShadows(*s.shadows);
  if (s.foregroundGradient) {
    const Rect& r = s.foregroundGradient->rect;
    out["foregroundGradient"] = Json{{"gradient", gradient(s.foregroundGradient->gradient)},
                                     {"rect", Json::array({number(r.left), number(r.top), number(r.width),
                                                           number(r.height)})}};
  }
  return out;
}

// The switches in these overloads have no default case, so compilers can warn when an enumerator
// lacks a string. The return after each switch covers values outside the enum.
std::string_view name(MainAxisAlignment v) {
  switch (v) {
    case MainAxisAlignment::start: return "start";
    case MainAxisAlignment::end: return "end";
    case MainAxisAlignment::center: return "center";
    case MainAxisAlignment::spaceBetween: return "spaceBetween";
    case MainAxisAlignment::spaceAround: return "spaceAround";
    case MainAxisAlignment::spaceEvenly: return "spaceEvenly";
  }
  return "start";
}
std::string_view name(CrossAxisAlignment v) {
  switch (v) {
    case CrossAxisAlignment::start: return "start";
    case CrossAxisAlignment::end: return "end";
    case CrossAxisAlignment::center: return "center";
    case CrossAxisAlignment::stretch: return "stretch";
    case CrossAxisAlignment::baseline: return "baseline";
  }
  return "center";
}
// With a plain two-way test, a value added to this enum would be written as "max" without a
// compiler warning.
std::string_view name(MainAxisSize v) { return v == MainAxisSize::min ? "min" : "max"; }
std::string_view name(BoxFit v) {
  switch (v) {
    case BoxFit::fill: return "fill";
    case BoxFit::contain: return "contain";
    case BoxFit::cover: return "cover";
    case BoxFit::fitWidth: return "fitWidth";
    case BoxFit::fitHeight: return "fitHeight";
    case BoxFit::none: return "none";
    case BoxFit::scaleDown: return "scaleDown";
  }
  // This fallback is not the fit DecorationImage starts with, which is cover.
  return "contain";
}
std::string_view name(StackFit v) {
  switch (v) {
    case StackFit::loose: return "loose";
    case StackFit::expand: return "expand";
    case StackFit::passthrough: return "passthrough";
  }
  return "loose";
}
std::string_view name(FlexFit v) { return v == FlexFit::tight ? "tight" : "loose"; }
std::string_view name(WrapAlignment v) {
  switch (v) {
    case WrapAlignment::start: return "start";
    case WrapAlignment::end: return "end";
    case WrapAlignment::center: return "center";
    case WrapAlignment::spaceBetween: return "spaceBetween";
    case WrapAlignment::spaceAround: return "spaceAround";
    case WrapAlignment::spaceEvenly: return "spaceEvenly";
  }
  return "start";
}
std::string_view name(WrapCrossAlignment v) {
  switch (v) {
    case WrapCrossAlignment::start: return "start";
    case WrapCrossAlignment::end: return "end";
    case WrapCrossAlignment::center: return "center";
  }
  return "start";
}
std::string_view name(ClipBehavior v) {
  switch (v) {
    case ClipBehavior::none: return "none";
    case ClipBehavior::hardEdge: return "hardEdge";
    case ClipBehavior::antiAlias: return "antiAlias";
  }
  return "none";
}
// Start and end are passed on as they are; no text direction is applied here to turn them into
// left or right.
std::string_view name(TextAlign v) {
  switch (v) {
    case TextAlign::left: return "left";
    case TextAlign::right: return "right";
    case TextAlign::center: return "center";
    case TextAlign::justify: return "justify";
    case TextAlign::start: return "start";
    case TextAlign::end: return "end";
  }
  return "start";
}
std::string_view name(TextOverflow v) {
  switch (v) {
    case TextOverflow::clip: return "clip";
    case TextOverflow::fade: return "fade";
    case TextOverflow::ellipsis: return "ellipsis";
    case TextOverflow::visible: return "visible";
  }
  return "clip";
}
std::string_view name(TextDecoration v) {
  switch (v) {
    case TextDecoration::none: return "none";
    case TextDecoration::underline: return "underline";
    case TextDecoration::overline: return "overline";
    case TextDecoration::lineThrough: return "lineThrough";
  }
  return "none";
}
std::string_view name(Axis v) { return v == Axis::horizontal ? "horizontal" : "vertical"; }
// Tests for the circle, so any other value is written as a rectangle.
std::string_view name(BoxShape v) { return v == BoxShape::circle ? "circle" : "rectangle"; }

// gradient calls this only for modes other than clamp, so "clamp" does not appear in its output.
std::string_view name(TileMode v) {
  switch (v) {
    case TileMode::clamp:
      return "clamp";
    case TileMode::repeated:
      return "repeated";
    case TileMode::mirror:
      return "mirror";
    case TileMode::decal:
      return "decal";
  }
  return "clamp";
}

}  // namespace tk::props
