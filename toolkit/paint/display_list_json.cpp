/*
 * Turns a whole display list, or a single item, into the JSON read by the canvas page. std::visit
 * hands an item to the ItemJson overload for its type, which builds an object tagged with "op" and
 * uses the small helpers for shapes, shaders and strokes. A picture that is inlined recurses
 * through a new ItemJson one level deeper, carrying the same options pointer. The whole-list form
 * passes no options, so there pictures are inlined and images get nothing extra.
 */
#include "toolkit/paint/display_list_json.hpp"

#include <string_view>

#include "toolkit/base/json.hpp"

namespace tk {

namespace {

using nlohmann::json;

json rectJson(const Rect& r) { return json::array({r.left, r.top, r.width, r.height}); }
json pointJson(Offset p) { return json::array({p.dx, p.dy}); }

// The array length tells a reader which form it has: 4 numbers for square corners, otherwise 12. A
// 10 by 10 rect at the origin with radius 2 on every corner gives [0, 0, 10, 10] followed by eight
// 2s. The corner order in the loop is part of the format.
json rrectJson(const RRect& rr) {
  json out = rectJson(rr.rect);
  if (rr.isRect()) return out;
  for (const Radius& c : {rr.radii.topLeft, rr.radii.topRight, rr.radii.bottomRight, rr.radii.bottomLeft}) {
    out.push_back(c.x);
    out.push_back(c.y);
  }
  return out;
}

json colorsJson(const std::vector<Color>& colors) {
  json out = json::array();
  for (Color c : colors) out.push_back(c.value);
  return out;
}

// A solid shader returns early as a bare integer, so the code after the switch runs for gradients
// and can rely on out being an object.
json shaderJson(const Shader& s) {
  json out;
  switch (s.kind) {
    case Shader::Kind::solid:
      return s.color.value;
    case Shader::Kind::linear:
      out = {{"type", "linear"}, {"from", pointJson(s.from)}, {"to", pointJson(s.to)}};
      break;
    case Shader::Kind::radial:
      out = {{"type", "radial"}, {"center", pointJson(s.center)}, {"radius", s.radius}};
      break;
    case Shader::Kind::sweep:
      out = {{"type", "sweep"}, {"center", pointJson(s.center)}, {"start", s.startAngle}, {"end", s.endAngle}};
      break;
  }
  out["colors"] = colorsJson(s.colors);
  if (!s.stops.empty()) out["stops"] = s.stops;
  switch (s.tileMode) {
    case TileMode::clamp:
      break;
    case TileMode::repeated:
      out["tile"] = "repeated";
      break;
    case TileMode::mirror:
      out["tile"] = "mirror";
      break;
    case TileMode::decal:
      out["tile"] = "decal";
      break;
  }
  return out;
}

// Verbs are written as the enum's numeric values, so reordering Path::Verb would change the
// format. Points are flattened to two numbers each: a moveTo and a cubicTo give verbs [0, 2] and 8
// numbers, and a reader must walk both arrays in step.
json pathJson(const Path& p) {
  json verbs = json::array();
  for (Path::Verb v : p.verbs) verbs.push_back(static_cast<int>(v));
  json points = json::array();
  for (Offset o : p.points) {
    points.push_back(o.dx);
    points.push_back(o.dy);
  }
  json out = {{"verbs", std::move(verbs)}, {"points", std::move(points)}};
  if (p.evenOdd) out["evenOdd"] = true;
  return out;
}

// Width is written even at its default; an align or cap value not tested here writes no key, and
// the reader takes that as the default.
json strokeJson(const Stroke& s) {
  json out = {{"width", s.width}};
  if (s.align == StrokeAlign::inside) out["align"] = "inside";
  if (s.align == StrokeAlign::outside) out["align"] = "outside";
  if (s.cap == StrokeCap::round) out["cap"] = "round";
  if (s.cap == StrokeCap::square) out["cap"] = "square";
  if (!s.dashes.empty()) out["dashes"] = s.dashes;
  return out;
}

// The views point at string literals, so they stay valid after the call. Without a default label
// the compiler can warn when a new mode is not handled; the final return covers values outside the
// enumerators.
std::string_view blendName(BlendMode m) {
  switch (m) {
    case BlendMode::srcOver:
      return "srcOver";
    case BlendMode::multiply:
      return "multiply";
    case BlendMode::screen:
      return "screen";
    case BlendMode::overlay:
      return "overlay";
    case BlendMode::darken:
      return "darken";
    case BlendMode::lighten:
      return "lighten";
    case BlendMode::plus:
      return "plus";
    case BlendMode::srcIn:
      return "srcIn";
    case BlendMode::dstIn:
      return "dstIn";
    case BlendMode::dstOut:
      return "dstOut";
    case BlendMode::clear:
      return "clear";
    case BlendMode::src:
      return "src";
  }
  return "srcOver";
}

// Visitor for std::visit, which compiles only if every alternative of DisplayItem is accepted
// here, so a new item type needs an overload. It is built as an aggregate, ItemJson{depth,
// options}, so the order of those two fields matters.
struct ItemJson {
  json operator()(const DrawRect& d) const {
    // The JSON library turns a braced list of pairs that each start with a string into an object,
    // so each inner pair is a key and its value.
    return {{"op", "rect"}, {"rect", rectJson(d.rect)}, {"fill", shaderJson(d.fill)}};
  }
  json operator()(const DrawRRect& d) const {
    return {{"op", "rrect"}, {"rrect", rrectJson(d.rrect)}, {"fill", shaderJson(d.fill)}};
  }
  json operator()(const DrawPath& d) const {
    json out = {{"op", "path"}, {"path", pathJson(d.path)}, {"fill", shaderJson(d.fill)}};
    if (d.stroke) out["stroke"] = strokeJson(*d.stroke);
    return out;
  }
  json operator()(const DrawBorder& d) const {
    return {
        {"op", "border"}, {"rrect", rrectJson(d.rrect)}, {"color", d.color.value}, {"stroke", strokeJson(d.stroke)}};
  }
  json operator()(const DrawLine& d) const {
    return {{"op", "line"},
            {"from", pointJson(d.from)},
            {"to", pointJson(d.to)},
            {"color", d.color.value},
            {"stroke", strokeJson(d.stroke)}};
  }
  json operator()(const DrawShadow& d) const {
    json out = {
        {"op", "shadow"}, {"rrect", rrectJson(d.rrect)}, {"color", d.color.value}, {"offset", pointJson(d.offset)}};
    if (d.blurRadius != 0) out["blur"] = d.blurRadius;
    if (d.spreadRadius != 0) out["spread"] = d.spreadRadius;
    if (d.inset) out["inset"] = true;
    return out;
  }
  json operator()(const DrawImage& d) const {
    json out = {{"op", "image"}, {"src", rectJson(d.src)}, {"dst", rectJson(d.dst)}};
    // Without an image the item still carries src and dst, but no source, size or svg.
    if (d.image) {
      out["source"] = d.image->source;
      out["size"] = json::array({d.image->naturalSize.width, d.image->naturalSize.height});
      if (d.image->isSvg()) out["svg"] = true;
    }
    if (d.opacity != 1) out["opacity"] = d.opacity;
    if (d.tint) out["tint"] = d.tint->value;
    if (d.blend != BlendMode::srcOver) out["blend"] = blendName(d.blend);
    // Runs last so the hook sees the finished item and can add to it or overwrite fields. Both
    // tests are needed: options is null for whole lists, and calling an empty std::function
    // throws.
    if (options != nullptr && options->image) options->image(d, out);
    return out;
  }
  json operator()(const DrawText& d) const {
    const TextRun& r = d.run;
    json out = {{"op", "text"},       {"text", r.text},         {"font", r.fontFamily},
                {"size", r.fontSize}, {"color", r.color.value}, {"origin", pointJson(r.origin)},
                {"width", r.width},   {"ascent", r.ascent},     {"descent", r.descent}};
    // 400 is the weight a reader must assume when the key is missing.
    if (r.fontWeight != 400) out["weight"] = r.fontWeight;
    if (r.italic) out["italic"] = true;
    if (r.letterSpacing != 0) out["letterSpacing"] = r.letterSpacing;
    if (r.foreground) out["foreground"] = shaderJson(*r.foreground);
    if (!r.shadows.empty()) {
      json shadows = json::array();
      for (const Shadow& s : r.shadows) {
        json shadow = {{"color", s.color.value}, {"offset", pointJson(s.offset)}};
        if (s.blurRadius != 0) shadow["blur"] = s.blurRadius;
        shadows.push_back(std::move(shadow));
      }
      out["shadows"] = std::move(shadows);
    }
    return out;
  }
  json operator()(const PushClip& d) const {
    json out = {{"op", "clip"}, {"rrect", rrectJson(d.rrect)}};
    // The rrect is written even when a path is present; the path then takes precedence for the
    // reader.
    if (d.path) out["path"] = pathJson(*d.path);
    // The default here is true, so unlike the other flags this one is written when it is false.
    if (!d.antiAlias) out["antiAlias"] = false;
    return out;
  }
  json operator()(const PushTransform& d) const {
    const Matrix& m = d.matrix;
    // Column by column, matching canvas transform: a move by (5, 7) gives [1, 0, 0, 1, 5, 7].
    return {{"op", "transform"}, {"matrix", json::array({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})}};
  }
  json operator()(const PushOpacity& d) const { return {{"op", "opacity"}, {"opacity", d.opacity}}; }
  json operator()(const PushBlur& d) const {
    json out = {{"op", "blur"}, {"sigma", d.sigma}};
    if (d.backdrop) out["backdrop"] = true;
    // One positive side is enough to write the bounds; a 0 by 0 rect counts as not set.
    if (d.bounds.width > 0 || d.bounds.height > 0) out["bounds"] = rectJson(d.bounds);
    return out;
  }
  json operator()(const PushBlend& d) const { return {{"op", "blend"}, {"mode", blendName(d.mode)}}; }
  json operator()(const PushMask& d) const {
    return {{"op", "mask"}, {"rect", rectJson(d.rect)}, {"shader", shaderJson(d.shader)}};
  }
  json operator()(const Pop&) const { return {{"op", "pop"}}; }
  json operator()(const DrawPicture& d) const {
    // The hook's result replaces the whole item, so the hook must write "op" and the offset itself
    // if the reader needs them.
    if (options != nullptr && options->picture) return options->picture(d);
    json items = json::array();
    // A null picture, or one reached at depth 64, is written with an empty items list instead of
    // failing. This ends the recursion for a picture that contains itself. Passing options on lets
    // images inside pictures reach the image hook too.
    if (d.picture && depth < maxDepth) {
      for (const DisplayItem& item : d.picture->items) items.push_back(std::visit(ItemJson{depth + 1, options}, item));
    }
    return {{"op", "picture"}, {"offset", pointJson(d.offset)}, {"items", std::move(items)}};
  }

  static constexpr int maxDepth = 64;  // deeper is a cycle
  int depth = 0;
  // Borrowed, not owned: it has to stay valid only while the visit runs. Null means no hooks.
  const ItemJsonOptions* options = nullptr;
};

}  // namespace

nlohmann::json toJson(const DisplayItem& item, const ItemJsonOptions& options) {
  return std::visit(ItemJson{0, &options}, item);
}

nlohmann::json toJson(const DisplayList& list) {
  json items = json::array();
  for (const DisplayItem& item : list.items) items.push_back(std::visit(ItemJson{}, item));
  // The library's default object type keeps its keys sorted, so the order of these assignments
  // does not affect the output.
  json out = {{"size", json::array({list.size.width, list.size.height})}, {"dpr", list.devicePixelRatio}};
  if (list.background) out["background"] = list.background->value;
  if (!list.damage.empty()) {
    json damage = json::array();
    for (const Rect& r : list.damage) damage.push_back(rectJson(r));
    out["damage"] = std::move(damage);
  }
  out["items"] = std::move(items);
  return out;
}

}  // namespace tk
