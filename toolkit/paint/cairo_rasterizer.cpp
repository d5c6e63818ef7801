/*
 * Renders a display list with cairo into 32-bit ARGB pixels, either as a whole image or only
 * inside the list's damage rectangles. The draw step wraps the image's own memory in a cairo
 * surface, lays down the background, applies the scale and lets ListPlayer visit the items in
 * order. Push items add an entry to a layer stack, and the matching pop restores the state or
 * composites the group that was opened. Shadows, text shadows and blurs go through blurred(),
 * which works in buffers kept between frames, so the pattern it returns has to be painted before
 * the next call reuses them.
 */
#include "toolkit/paint/cairo_rasterizer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>
#include <utility>
#include <vector>

#include <cairo.h>
#include <librsvg/rsvg.h>

#include "toolkit/paint/detail/box_blur.hpp"
#include "toolkit/paint/detail/mask_upscale.hpp"

namespace tk {

namespace {

// Length of a cubic's handles that best follows a quarter ellipse, per unit radius.
constexpr double quarterArcKappa = 0.5522847498307936;
// cairo's largest image side.
constexpr int maxSurfaceSide = 32767;
// Pictures inside pictures deeper than this are a cycle, not a tree.
constexpr int maxPictureDepth = 64;

// Half-open box in device pixels: x1 and y1 lie just past the last pixel. Intersecting two boxes
// that do not meet gives x1 below x0, so test empty() before using width() or height().
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  PixelBox inflated(int d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  PixelBox intersect(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// The clamp comes before the cast because converting a double outside int's range is undefined.
// The 1e7 limit also leaves plenty of room to add blur margins without overflow.
int pixelFloor(double v) { return static_cast<int>(std::floor(std::clamp(v, -1e7, 1e7))); }
int pixelCeil(double v) { return static_cast<int>(std::ceil(std::clamp(v, -1e7, 1e7))); }

// The device pixels touched by a user-space rectangle under the current transform.
PixelBox deviceBox(cairo_t* cr, double x0, double y0, double x1, double y1) {
  // All four corners are mapped because a rotation can make any of them the extreme one. Turned by
  // 90 degrees, a rectangle from 0 to 10 may end up spanning -10 to 0.
  double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
  double l = INFINITY, t = INFINITY, r = -INFINITY, b = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    l = std::min(l, xs[i]);
    t = std::min(t, ys[i]);
    r = std::max(r, xs[i]);
    b = std::max(b, ys[i]);
  }
  // NaN loses the comparisons inside std::min and std::max, so if no usable coordinate turns up
  // the bounds stay inverted and the result is an empty box.
  if (!(l <= r) || !(t <= b)) return {};
  return {pixelFloor(l), pixelFloor(t), pixelCeil(r), pixelCeil(b)};
}

PixelBox deviceBox(cairo_t* cr, const Rect& r) { return deviceBox(cr, r.left, r.top, r.right(), r.bottom()); }

// cairo reports the clip in user space, so its bounds are mapped back to device space. Under a
// rotation the box can come out larger than the real clip, but it still contains it.
PixelBox clipDeviceBox(cairo_t* cr) {
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  return deviceBox(cr, x0, y0, x1, y1);
}

// The square root of the determinant's size is the geometric mean of the two axis scales: scaling
// by 2 and 8 gives 4, and a pure rotation gives 1. Blur radii need one number even when the axes
// differ.
double transformScale(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
}

void setColor(cairo_t* cr, Color c, double alphaScale = 1) {
  cairo_set_source_rgba(cr, c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0 * alphaScale);
}

cairo_operator_t cairoOperator(BlendMode mode) {
  switch (mode) {
    case BlendMode::srcOver:
      return CAIRO_OPERATOR_OVER;
    case BlendMode::multiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::screen:
      return CAIRO_OPERATOR_SCREEN;
    case BlendMode::overlay:
      return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::darken:
      return CAIRO_OPERATOR_DARKEN;
    case BlendMode::lighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::plus:
      return CAIRO_OPERATOR_ADD;
    case BlendMode::srcIn:
      return CAIRO_OPERATOR_IN;
    case BlendMode::dstIn:
      return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::dstOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::clear:
      return CAIRO_OPERATOR_CLEAR;
    case BlendMode::src:
      return CAIRO_OPERATOR_SOURCE;
  }
  // Reached only for a value the switch does not list.
  return CAIRO_OPERATOR_OVER;
}

// Adds to the current path without clearing it, so that borders and inset shadows can put two
// outlines into one path and fill the ring between them.
void appendRRect(cairo_t* cr, const RRect& rrect) {
  const RRect n = rrect.normalized();
  const Rect& r = n.rect;
  if (n.isRect()) {
    cairo_rectangle(cr, r.left, r.top, r.width, r.height);
    return;
  }
  const double l = r.left, t = r.top, rt = r.right(), b = r.bottom(), k = quarterArcKappa;
  const Radius tl = n.radii.topLeft, tr = n.radii.topRight, br = n.radii.bottomRight, bl = n.radii.bottomLeft;
  cairo_move_to(cr, l + tl.x, t);
  cairo_line_to(cr, rt - tr.x, t);
  // The handle covers kappa of the radius, measured from where the arc starts. With a radius of
  // 10, the control point sits 4.48 short of the square corner. A corner without radius skips its
  // curve, as the lines already meet there.
  if (tr.x > 0) cairo_curve_to(cr, rt - tr.x + tr.x * k, t, rt, t + tr.y - tr.y * k, rt, t + tr.y);
  cairo_line_to(cr, rt, b - br.y);
  if (br.x > 0) cairo_curve_to(cr, rt, b - br.y + br.y * k, rt - br.x + br.x * k, b, rt - br.x, b);
  cairo_line_to(cr, l + bl.x, b);
  if (bl.x > 0) cairo_curve_to(cr, l + bl.x - bl.x * k, b, l, b - bl.y + bl.y * k, l, b - bl.y);
  cairo_line_to(cr, l, t + tl.y);
  if (tl.x > 0) cairo_curve_to(cr, l, t + tl.y - tl.y * k, l + tl.x - tl.x * k, t, l + tl.x, t);
  cairo_close_path(cr);
}

// The verbs draw on one shared list of points: moveTo and lineTo take one, cubicTo takes three,
// close takes none. If the points run out, the path ends there and keeps what was added so far.
void appendPath(cairo_t* cr, const Path& path) {
  std::size_t at = 0;
  const std::size_t count = path.points.size();
  for (Path::Verb verb : path.verbs) {
    switch (verb) {
      case Path::Verb::moveTo:
      case Path::Verb::lineTo: {
        if (at + 1 > count) return;
        const Offset p = path.points[at++];
        if (verb == Path::Verb::moveTo) {
          cairo_move_to(cr, p.dx, p.dy);
        } else {
          cairo_line_to(cr, p.dx, p.dy);
        }
        break;
      }
      case Path::Verb::cubicTo: {
        if (at + 3 > count) return;
        const Offset a = path.points[at], b = path.points[at + 1], c = path.points[at + 2];
        at += 3;
        if (!cairo_has_current_point(cr)) cairo_move_to(cr, a.dx, a.dy);
        cairo_curve_to(cr, a.dx, a.dy, b.dx, b.dy, c.dx, c.dy);
        break;
      }
      case Path::Verb::close:
        cairo_close_path(cr);
        break;
    }
  }
}

// cairo puts the context into a lasting error state for a negative dash or for dashes that are all
// zero, so such lists are turned away here. An empty list has a total of 0 and is refused too,
// which makes the stroke solid.
bool validDashes(const std::vector<double>& dashes) {
  double total = 0;
  for (double d : dashes) {
    // Written as a negation so that NaN fails as well.
    if (!(d >= 0) || !std::isfinite(d)) return false;
    total += d;
  }
  return total > 0;
}

void applyStroke(cairo_t* cr, const Stroke& s) {
  cairo_set_line_width(cr, s.width);
  cairo_set_line_cap(cr, s.cap == StrokeCap::round    ? CAIRO_LINE_CAP_ROUND
                         : s.cap == StrokeCap::square ? CAIRO_LINE_CAP_SQUARE
                                                      : CAIRO_LINE_CAP_BUTT);
  if (validDashes(s.dashes)) {
    cairo_set_dash(cr, s.dashes.data(), static_cast<int>(s.dashes.size()), 0);
  } else {
    // Dashes stay in cairo's state after a stroke, so a solid line has to switch them off or it
    // would inherit those of an earlier item.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
}

// A gradient's stop offsets: the given ones (clamped, never going back) or evenly spread.
double stopOffset(const Shader& s, std::size_t i, double previous) {
  const std::size_t n = s.colors.size();
  // Stops count only if there is one for every colour; otherwise the colours are spread evenly,
  // three of them landing at 0, 0.5 and 1.
  double offset = s.stops.size() == n ? s.stops[i] : (n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0);
  // Positive infinity would otherwise clamp to 1 and push the later stops up to 1 with it.
  if (!std::isfinite(offset)) offset = previous;
  // Offsets of 0.6 and then 0.4 become 0.6 and 0.6. This holds only if the caller passes each
  // result back in as `previous`, starting from 0.
  return std::max(previous, std::clamp(offset, 0.0, 1.0));
}

// Channels from 0 to 1, not multiplied by alpha, which is how cairo's colour calls expect them.
struct Rgba {
  double r, g, b, a;
};

Rgba rgbaOf(Color c) { return {c.red() / 255.0, c.green() / 255.0, c.blue() / 255.0, c.alpha() / 255.0}; }

// The sweep gradient's colour at angle `theta` (clockwise from the x axis, in [0, 2π]).
Rgba sweepColorAt(const Shader& s, double theta) {
  const double span = s.endAngle - s.startAngle;
  // With no span between the angles there is nothing to divide by, so the gradient becomes a hard
  // edge: the first colour's side before the angle, the last one's from it on.
  double t = span != 0 ? (theta - s.startAngle) / span : (theta < s.startAngle ? 0 : 1);
  t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
  double previous = 0;
  Rgba before = rgbaOf(s.colors.front());
  double beforeAt = 0;
  for (std::size_t i = 0; i < s.colors.size(); ++i) {
    const double at = stopOffset(s, i, previous);
    previous = at;
    const Rgba c = rgbaOf(s.colors[i]);
    // The first stop at or past t closes the interval. With stops at 0, 0.5 and 1 and t = 0.75,
    // the third stop matches and f = (0.75 - 0.5) / 0.5 = 0.5, halfway between the second and
    // third colours.
    if (t <= at) {
      if (i == 0 || at <= beforeAt) return c;
      const double f = (t - beforeAt) / (at - beforeAt);
      return {before.r + (c.r - before.r) * f, before.g + (c.g - before.g) * f, before.b + (c.b - before.b) * f,
              before.a + (c.a - before.a) * f};
    }
    before = c;
    beforeAt = at;
  }
  // t lies past the last stop, so the last colour carries on.
  return before;
}

// cairo has no sweep gradient: a mesh of angular patches around the centre, each
// within one stop interval so its linear blend is the gradient's, reaching past
// the farthest corner of what is drawn.
cairo_pattern_t* sweepPattern(const Shader& s, double x0, double y0, double x1, double y1) {
  const Offset c = s.center;
  double reach = 1;
  for (Offset corner : {Offset{x0, y0}, Offset{x1, y0}, Offset{x0, y1}, Offset{x1, y1}}) {
    // The extra unit keeps the rim of the mesh clear of the farthest corner, so the drawn area
    // does not touch the mesh's outer edge.
    reach = std::max(reach, (corner - c).distance() + 1);
  }
  constexpr double turn = 2 * std::numbers::pi;
  // Starting with 0 and a full turn makes the patches cover the whole circle even if the gradient
  // spans only part of it. The angles outside the span get the end colours, because sweepColorAt
  // clamps t.
  std::vector<double> angles{0, turn};
  double previous = 0;
  for (std::size_t i = 0; i < s.colors.size(); ++i) {
    previous = stopOffset(s, i, previous);
    const double a = s.startAngle + previous * (s.endAngle - s.startAngle);
    if (a > 0 && a < turn) angles.push_back(a);
  }
  std::sort(angles.begin(), angles.end());
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  auto point = [&](double a) { return Offset{c.dx + reach * std::cos(a), c.dy + reach * std::sin(a)}; };
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    const double from = angles[i], to = angles[i + 1];
    // Stops that share an angle leave an interval of no width, which would give zero pieces and a
    // division by zero.
    if (to - from < 1e-9) continue;
    // No patch spans more than an eighth of a turn, which keeps the cubic rim close to a true arc.
    // An interval of 90 degrees gives two pieces, an undivided circle eight.
    const int pieces = static_cast<int>(std::ceil((to - from) / (std::numbers::pi / 4)));
    const double step = (to - from) / pieces;
    // Handle length for a cubic that follows an arc of `step` radians. For a quarter turn the
    // formula gives 0.5523 times the radius, the same figure as quarterArcKappa; for 45 degrees it
    // gives about 0.265.
    const double k = 4.0 / 3.0 * std::tan(step / 4) * reach;
    for (int p = 0; p < pieces; ++p) {
      const double a0 = from + step * p, a1 = a0 + step;
      const Offset p0 = point(a0), p1 = point(a1);
      const Rgba c0 = sweepColorAt(s, a0), c1 = sweepColorAt(s, a1);
      cairo_mesh_pattern_begin_patch(mesh);
      // The patch is a wedge: out from the centre, along the rim and back. Its fourth side has no
      // length, because it starts and ends at the centre.
      cairo_mesh_pattern_move_to(mesh, c.dx, c.dy);
      cairo_mesh_pattern_line_to(mesh, p0.dx, p0.dy);
      cairo_mesh_pattern_curve_to(mesh, p0.dx - k * std::sin(a0), p0.dy + k * std::cos(a0), p1.dx + k * std::sin(a1),
                                  p1.dy - k * std::cos(a1), p1.dx, p1.dy);
      cairo_mesh_pattern_line_to(mesh, c.dx, c.dy);
      // Corners 0 and 3 both lie on the centre but carry the colours of the two edges, so the
      // colour changes with the angle and stays the same along a radius.
      cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, c0.r, c0.g, c0.b, c0.a);
      cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, c0.r, c0.g, c0.b, c0.a);
      cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, c1.r, c1.g, c1.b, c1.a);
      cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, c1.r, c1.g, c1.b, c1.a);
      cairo_mesh_pattern_end_patch(mesh);
    }
  }
  return mesh;
}

// Decides what shows beyond the gradient's ends: decal leaves it transparent, while clamp goes on
// with the end colours.
cairo_extend_t extendOf(TileMode mode) {
  switch (mode) {
    case TileMode::clamp:
      break;
    case TileMode::repeated:
      return CAIRO_EXTEND_REPEAT;
    case TileMode::mirror:
      return CAIRO_EXTEND_REFLECT;
    case TileMode::decal:
      return CAIRO_EXTEND_NONE;
  }
  return CAIRO_EXTEND_PAD;
}

// Carries each offset into the next call, so the stops reach cairo in rising order.
void addColorStops(cairo_pattern_t* pattern, const Shader& s) {
  double previous = 0;
  for (std::size_t i = 0; i < s.colors.size(); ++i) {
    previous = stopOffset(s, i, previous);
    const Rgba c = rgbaOf(s.colors[i]);
    cairo_pattern_add_color_stop_rgba(pattern, previous, c.r, c.g, c.b, c.a);
  }
}

// Gives up one reference. cairo's patterns and contexts hold their own, so a SurfaceRef may end
// while a pattern still draws from the surface. The pixel buffer beneath is not covered by that
// and has to outlive both.
struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfaceRef = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

struct PatternRelease {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using PatternRef = std::unique_ptr<cairo_pattern_t, PatternRelease>;

struct ContextRelease {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextRef = std::unique_ptr<cairo_t, ContextRelease>;

struct GObjectRelease {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using SvgHandleRef = std::unique_ptr<RsvgHandle, GObjectRelease>;

// Parsed SVG documents by image, kept while the image lives.
class SvgDocuments {
 public:
  // Returns a handle that the cache still owns, or null for a document that could not be parsed.
  // Callers must not release it.
  RsvgHandle* handleFor(const std::shared_ptr<const ImageData>& image) {
    auto it = _entries.find(image.get());
    // The key is a bare address, which a later image may be given once the first is gone. The
    // expired owner exposes such a stale entry, and the document is parsed again.
    if (it != _entries.end() && !it->second.owner.expired()) return it->second.handle.get();
    GError* error = nullptr;
    SvgHandleRef handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(image->svg.data()), image->svg.size(), &error));
    if (error) g_error_free(error);
    // Taken before the move below empties `handle`; the object itself stays at the same address.
    RsvgHandle* raw = handle.get();
    // A document that does not parse is remembered too, so it is not parsed every frame.
    _entries.insert_or_assign(image.get(), Entry{image, std::move(handle)});
    return raw;
  }

  // Runs at the end of a drawn frame, so that documents whose image has gone do not pile up.
  void dropExpired() {
    std::erase_if(_entries, [](const auto& e) { return e.second.owner.expired(); });
  }

 private:
  struct Entry {
    // Weak, so the cache does not keep an image alive.
    std::weak_ptr<const ImageData> owner;
    SvgHandleRef handle;
  };
  std::unordered_map<const ImageData*, Entry> _entries;
};

// What a rasterizer keeps between frames.
struct RasterResources {
  // May be empty, in which case text items draw nothing.
  TextPainter textPainter;
  detail::BoxBlur blur;
  std::vector<std::uint8_t> mask;      // A8 shadow masks, blurred small
  std::vector<std::uint8_t> fullMask;  // and scaled back
  detail::UpscaleScratch upscale;
  std::vector<std::uint8_t> pixels;  // ARGB copies of blurred layers and backdrops
  SvgDocuments svgs;
};

// Plays one list on a context. Pushes that draw nothing (a singular transform, a
// zero opacity) skip their content; pops without a push are ignored, and layers
// left open are closed at the end.
class ListPlayer {
 public:
  ListPlayer(cairo_t* cr, RasterResources& resources) : _cr(cr), _res(resources) {}

  void play(const std::vector<DisplayItem>& items) {
    for (const DisplayItem& item : items) {
      // An error in a cairo context is permanent, so the remaining items could draw nothing. The
      // open layers are still unwound below.
      if (cairo_status(_cr) != CAIRO_STATUS_SUCCESS) break;
      // The player is its own visitor and is passed by reference, so the layer stack carries over
      // from one item to the next.
      std::visit(*this, item);
    }
    while (!_layers.empty()) pop();
  }

  // A picture plays like a nested list: its pops never close what was open
  // around it, and what it leaves open is closed at its end.
  void operator()(const DrawPicture& d) {
    // A refused picture returns before it pushes anything, so the layer stack stays balanced.
    if (!drawing() || !d.picture || _pictureDepth >= maxPictureDepth) return;
    pushSaved();
    cairo_translate(_cr, d.offset.dx, d.offset.dy);
    const std::size_t outerFloor = _floor;
    // Set after pushSaved(), so the picture's own saved state lies below the floor, out of reach
    // of the items inside. With two layers open outside, the floor becomes 3, and a stray Pop in
    // the picture finds three layers and does nothing.
    _floor = _layers.size();
    ++_pictureDepth;
    for (const DisplayItem& item : d.picture->items) {
      if (cairo_status(_cr) != CAIRO_STATUS_SUCCESS) break;
      std::visit(*this, item);
    }
    while (_layers.size() > _floor) pop();
    --_pictureDepth;
    // The outer floor has to return before the last pop(), which would otherwise refuse to remove
    // the state saved at the start.
    _floor = outerFloor;
    pop();
  }

  void operator()(const DrawRect& d) {
    if (!drawing()) return;
    cairo_rectangle(_cr, d.rect.left, d.rect.top, d.rect.width, d.rect.height);
    fill(d.fill, false);
  }

  void operator()(const DrawRRect& d) {
    if (!drawing()) return;
    appendRRect(_cr, d.rrect);
    fill(d.fill, false);
  }

  void operator()(const DrawPath& d) {
    if (!drawing()) return;
    appendPath(_cr, d.path);
    if (!d.stroke) {
      fill(d.fill, d.path.evenOdd);
      return;
    }
    // Nothing is drawn, but the outline must still be dropped. cairo keeps the path apart from its
    // saved state, so a leftover would join the next item's shape.
    if (!(d.stroke->width > 0)) {
      cairo_new_path(_cr);
      return;
    }
    // Comes before setSource(), which measures the stroke for a sweep gradient and needs the line
    // width and caps in place.
    applyStroke(_cr, *d.stroke);
    if (setSource(d.fill, true)) {
      cairo_stroke(_cr);
    } else {
      cairo_new_path(_cr);
    }
  }

  void operator()(const DrawBorder& d) {
    const double w = d.stroke.width;
    if (!drawing() || !(w > 0)) return;
    // The line's middle lies half a width inside or outside the rrect's edge.
    const double middle = d.stroke.align == StrokeAlign::inside    ? -w / 2
                          : d.stroke.align == StrokeAlign::outside ? w / 2
                                                                   : 0;
    setColor(_cr, d.color);
    if (validDashes(d.stroke.dashes)) {
      appendRRect(_cr, d.rrect.inflated(middle));
      applyStroke(_cr, d.stroke);
      cairo_stroke(_cr);
      return;
    }
    // Solid: the ring between both edges, whose corners stay true ellipses.
    appendRRect(_cr, d.rrect.inflated(middle + w / 2));
    // For a width of 4 aligned inside, middle is -2, so the outer edge is inflated by 0 and the
    // inner one by -4. If the border is too thick to leave an inner area, that outline is left out
    // and the whole outer shape is filled.
    const RRect inner = d.rrect.inflated(middle - w / 2);
    if (inner.rect.width > 0 && inner.rect.height > 0) appendRRect(_cr, inner);
    // Both outlines run the same way round, so the winding rule would fill the middle as well.
    cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(_cr);
  }

  void operator()(const DrawLine& d) {
    if (!drawing() || !(d.stroke.width > 0)) return;
    cairo_move_to(_cr, d.from.dx, d.from.dy);
    cairo_line_to(_cr, d.to.dx, d.to.dy);
    applyStroke(_cr, d.stroke);
    setColor(_cr, d.color);
    cairo_stroke(_cr);
  }

  void operator()(const DrawShadow& d) {
    if (!drawing() || d.color.alpha() == 0) return;
    // The blur works on pixels, so sigma is turned into device units. A blur radius of 8 at scale
    // 2 gives a sigma of 8.
    const double sigma = d.blurRadius / 2 * transformScale(_cr);
    // Under half a pixel the blur would hardly show, so the shape is drawn sharp and no mask is
    // made.
    const bool hasBlur = sigma >= 0.5 && std::isfinite(sigma);
    // A Gaussian has almost nothing left beyond three sigma. A sigma of 8 gives a margin of 25
    // pixels.
    const int margin = hasBlur ? static_cast<int>(std::ceil(3 * sigma)) + 1 : 0;
    if (!d.inset) {
      RRect shape = d.rrect.inflated(d.spreadRadius);
      shape.rect.left += d.offset.dx;
      shape.rect.top += d.offset.dy;
      // A negative spread can shrink the shape to nothing, and then there is no shadow.
      if (!(shape.rect.width > 0 && shape.rect.height > 0)) return;
      if (!hasBlur) {
        appendRRect(_cr, shape);
        setColor(_cr, d.color);
        cairo_fill(_cr);
        return;
      }
      // The clip is widened by the margin as well, since parts of the shape just outside it still
      // blur into view. What lies farther out cannot reach it, which keeps the mask small for huge
      // shapes.
      const PixelBox area = deviceBox(_cr, shape.rect).inflated(margin).intersect(clipDeviceBox(_cr).inflated(margin));
      cairo_matrix_t ctm;
      cairo_get_matrix(_cr, &ctm);
      PatternRef mask = blurred(area, sigma, CAIRO_FORMAT_A8, detail::BoxBlur::Edges::transparent, [&](cairo_t* m) {
        // The mask's context starts out in device space, so the list's transform is added to make
        // the shape land on the same pixels as in the target.
        cairo_transform(m, &ctm);
        appendRRect(m, shape);
        cairo_fill(m);
      });
      fillThroughDeviceMask(mask.get(), d.color);
      return;
    }
    // An inset shadow is the rrect minus this hole; spread shrinks the hole and so thickens the
    // shadow.
    RRect hole = d.rrect.inflated(-d.spreadRadius);
    hole.rect.left += d.offset.dx;
    hole.rect.top += d.offset.dy;
    const bool hasHole = hole.rect.width > 0 && hole.rect.height > 0;
    cairo_save(_cr);
    appendRRect(_cr, d.rrect);
    cairo_clip(_cr);
    if (!hasBlur) {
      const Rect& r = d.rrect.rect;
      // One unit larger than the rrect, so its own edge lies outside the clip. Where the hole
      // sticks out past it, even-odd fills again, but the clip hides that part.
      cairo_rectangle(_cr, r.left - 1, r.top - 1, r.width + 2, r.height + 2);
      if (hasHole) appendRRect(_cr, hole);
      cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_EVEN_ODD);
      setColor(_cr, d.color);
      cairo_fill(_cr);
    } else {
      // Past the mask's edge everything is shadow, which clamped edges keep true.
      const PixelBox area =
          deviceBox(_cr, d.rrect.rect).inflated(margin).intersect(clipDeviceBox(_cr).inflated(margin));
      cairo_matrix_t ctm;
      cairo_get_matrix(_cr, &ctm);
      PatternRef mask = blurred(area, sigma, CAIRO_FORMAT_A8, detail::BoxBlur::Edges::clamp, [&](cairo_t* m) {
        // Starts from full coverage and then cuts the hole out, so the blur softens the shadow's
        // inner edge. Without a hole the mask stays full and the whole rrect is shaded.
        cairo_paint(m);
        if (!hasHole) return;
        cairo_transform(m, &ctm);
        cairo_set_operator(m, CAIRO_OPERATOR_CLEAR);
        appendRRect(m, hole);
        cairo_fill(m);
      });
      fillThroughDeviceMask(mask.get(), d.color);
    }
    cairo_restore(_cr);
  }

  void operator()(const DrawImage& d) {
    // The sizes and opacity are tested as not greater than zero, so NaN is refused along with zero
    // and negative values.
    if (!drawing() || !d.image || !(d.opacity > 0) || !(d.dst.width > 0 && d.dst.height > 0)) return;
    const ImageData& image = *d.image;
    Size natural = image.naturalSize;
    // `src` is measured in natural units, so an image without a natural size counts one unit per
    // pixel, and an empty `src` stands for the whole image.
    if (!(natural.width > 0 && natural.height > 0)) natural = {double(image.pixelWidth), double(image.pixelHeight)};
    Rect src = d.src;
    if (!(src.width > 0 && src.height > 0)) src = {0, 0, natural.width, natural.height};
    const double opacity = std::min(1.0, d.opacity);
    cairo_save(_cr);
    // An axis-aligned edge on whole pixels: images drawn side by side (the
    // pieces of a nine-patch) meet without a seam of half-covered pixels.
    cairo_set_antialias(_cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(_cr, d.dst.left, d.dst.top, d.dst.width, d.dst.height);
    cairo_clip(_cr);
    cairo_set_antialias(_cr, CAIRO_ANTIALIAS_DEFAULT);
    if (image.isSvg()) {
      drawSvg(d, natural, src, opacity);
    } else {
      drawPixels(d, natural, src, opacity);
    }
    cairo_restore(_cr);
  }

  void operator()(const DrawText& d) {
    if (!drawing() || !_res.textPainter) return;
    // Shadows go first so that the glyphs cover them.
    for (const Shadow& shadow : d.run.shadows) drawTextShadow(d.run, shadow);
    // The painter is supplied by the caller, and the saved state undoes whatever it changes on the
    // context.
    cairo_save(_cr);
    if (!d.run.foreground) {
      _res.textPainter(_cr, d.run);
      cairo_restore(_cr);
      return;
    }
    // The glyphs' coverage (drawn opaque) masks the shader.
    TextRun coverage = d.run;
    // A translucent text colour would otherwise thin out the mask and fade the shader.
    coverage.color = coverage.color.withAlpha(255);
    coverage.foreground.reset();
    cairo_push_group(_cr);
    _res.textPainter(_cr, coverage);
    PatternRef glyphs(cairo_pop_group(_cr));
    cairo_new_path(_cr);
    if (setSource(*d.run.foreground, false)) cairo_mask(_cr, glyphs.get());
    cairo_restore(_cr);
  }

  void operator()(const PushClip& d) {
    // A push inside skipped content still records a layer, so that its Pop finds a partner.
    if (!drawing()) return pushSkipped();
    pushSaved();
    if (d.path) {
      appendPath(_cr, *d.path);
      cairo_set_fill_rule(_cr, d.path->evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    } else {
      appendRRect(_cr, d.rrect);
      cairo_set_fill_rule(_cr, CAIRO_FILL_RULE_WINDING);
    }
    // The setting governs how the clip's edge is made. It is put back afterwards so that the
    // content drawn inside keeps its smooth edges.
    cairo_set_antialias(_cr, d.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_clip(_cr);
    cairo_set_antialias(_cr, CAIRO_ANTIALIAS_DEFAULT);
  }

  void operator()(const PushTransform& d) {
    if (!drawing()) return pushSkipped();
    const Matrix& m = d.matrix;
    cairo_matrix_t local{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, ctm, product;
    cairo_get_matrix(_cr, &ctm);
    // The matrix cairo_transform would produce, worked out in advance so it can be tested before
    // the context is touched.
    cairo_matrix_multiply(&product, &local, &ctm);
    // cairo refuses a singular transform for good (the context turns to an error
    // state), and nothing drawn under one would show anyway.
    const double det = product.xx * product.yy - product.yx * product.xy;
    if (!std::isfinite(det) || det == 0 || !std::isfinite(product.x0) || !std::isfinite(product.y0)) {
      return pushSkipped();
    }
    pushSaved();
    cairo_transform(_cr, &local);
  }

  void operator()(const PushOpacity& d) {
    if (!drawing() || !(d.opacity > 0)) return pushSkipped();
    // Full opacity needs no group; the saved state is there for the matching Pop.
    if (d.opacity >= 1) return pushSaved();
    // The content is gathered first and faded as a whole. Fading each shape by itself would let
    // overlapping ones show through each other.
    cairo_push_group(_cr);
    _layers.push_back({LayerKind::opacity, d.opacity});
  }

  void operator()(const PushBlur& d) {
    if (!drawing()) return pushSkipped();
    const double sigma = d.sigma * transformScale(_cr);
    if (!(sigma >= 0.5) || !std::isfinite(sigma)) return pushSaved();
    // A backdrop blur is finished at once, on the pixels already drawn. The content that follows
    // goes on top unblurred, so it needs only a saved state.
    if (d.backdrop) {
      blurBackdrop(d.bounds, sigma);
      return pushSaved();
    }
    cairo_push_group(_cr);
    _layers.push_back({LayerKind::blur, sigma});
  }

  void operator()(const PushBlend& d) {
    if (!drawing()) return pushSkipped();
    if (d.mode == BlendMode::srcOver) return pushSaved();
    cairo_push_group(_cr);
    _layers.push_back({LayerKind::blend, 0, d.mode});
  }

  void operator()(const PushMask& d) {
    if (!drawing()) return pushSkipped();
    cairo_push_group(_cr);
    _layers.push_back({LayerKind::mask});
    // Each mask layer has one entry here, and both stacks shrink together in pop(), which needs
    // the rect and shader only then.
    _masks.push_back(d);
  }

  void operator()(const Pop&) { pop(); }

 private:
  // `saved` pairs with a cairo_save, `skipped` leaves cairo untouched, and the other kinds each
  // hold an open cairo group.
  enum class LayerKind : std::uint8_t { saved, skipped, opacity, blur, blend, mask };
  struct Layer {
    LayerKind kind;
    double value = 0;  // opacity, or the blur's sigma in device pixels
    BlendMode mode = BlendMode::srcOver;
  };

  bool drawing() const { return _skipped == 0; }

  // A count is kept because skipped pushes nest. A clip inside a layer of zero opacity brings it
  // to 2, and drawing resumes only once both are popped.
  void pushSkipped() {
    _layers.push_back({LayerKind::skipped});
    ++_skipped;
  }

  void pushSaved() {
    cairo_save(_cr);
    _layers.push_back({LayerKind::saved});
  }

  void pop() {
    // Covers an unmatched Pop in the list as well as one in a picture that would reach the layers
    // around it.
    if (_layers.size() <= _floor) return;
    const Layer layer = _layers.back();
    _layers.pop_back();
    switch (layer.kind) {
      case LayerKind::skipped:
        --_skipped;
        break;
      case LayerKind::saved:
        cairo_restore(_cr);
        break;
      case LayerKind::opacity:
        // Popping a group also brings back the transform and clip from the time of the push, so
        // the result is painted under the state outside the layer.
        cairo_pop_group_to_source(_cr);
        cairo_paint_with_alpha(_cr, layer.value);
        break;
      case LayerKind::blend:
        cairo_pop_group_to_source(_cr);
        cairo_set_operator(_cr, cairoOperator(layer.mode));
        // Covers the whole clip, so modes such as srcIn and clear also change pixels where the
        // layer is empty.
        cairo_paint(_cr);
        // The other drawing code relies on the operator being OVER.
        cairo_set_operator(_cr, CAIRO_OPERATOR_OVER);
        break;
      case LayerKind::mask: {
        // The content's layer keeps the shader's alpha over the rect (destination-in).
        PatternRef content(cairo_pop_group(_cr));
        const PushMask mask = std::move(_masks.back());
        _masks.pop_back();
        cairo_save(_cr);
        const Rect& r = mask.rect;
        // Content outside the rect is dropped, not left unmasked.
        cairo_rectangle(_cr, r.left, r.top, r.width, r.height);
        cairo_clip(_cr);
        if (setSource(mask.shader, false)) {
          // Holds a reference of its own, since setting the next source makes the context let go
          // of the shader's pattern, perhaps the last hold on it.
          PatternRef alpha(cairo_pattern_reference(cairo_get_source(_cr)));
          cairo_set_source(_cr, content.get());
          cairo_mask(_cr, alpha.get());
        }
        cairo_restore(_cr);
        break;
      }
      case LayerKind::blur: {
        PatternRef group(cairo_pop_group(_cr));
        cairo_surface_t* surface = nullptr;
        if (cairo_pattern_get_surface(group.get(), &surface) != CAIRO_STATUS_SUCCESS || !isArgbImage(surface)) {
          // Without an image surface to measure, the layer is painted sharp instead of being lost.
          cairo_set_source(_cr, group.get());
          cairo_paint(_cr);
          break;
        }
        // `surface` is borrowed from `group`, which stays alive until the end of this case.
        PatternRef soft = blurred(deviceExtents(surface), layer.value, CAIRO_FORMAT_ARGB32,
                                  detail::BoxBlur::Edges::transparent, [surface](cairo_t* t) {
                                    cairo_set_source_surface(t, surface, 0, 0);
                                    cairo_paint(t);
                                  });
        cairo_save(_cr);
        // The blurred pattern is laid out in device space. cairo fixes a pattern to the transform
        // in force when it becomes the source, so the identity has to be set first.
        cairo_identity_matrix(_cr);
        cairo_set_source(_cr, soft.get());
        cairo_paint(_cr);
        cairo_restore(_cr);
        break;
      }
    }
  }

  // The type matters because cairo reports a size of 0 for surfaces other than images, which would
  // make deviceExtents() useless.
  static bool isArgbImage(cairo_surface_t* s) {
    return cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32 && cairo_image_surface_get_data(s) != nullptr;
  }

  // Sets the shader as the source for the current path; false when it draws nothing.
  bool setSource(const Shader& s, bool stroking) {
    if (s.kind == Shader::Kind::solid) {
      setColor(_cr, s.color);
      return true;
    }
    if (s.colors.empty()) return false;
    // A gradient of one colour is plain paint.
    if (s.colors.size() == 1) {
      setColor(_cr, s.colors.front());
      return true;
    }
    PatternRef pattern;
    switch (s.kind) {
      case Shader::Kind::linear:
        pattern.reset(cairo_pattern_create_linear(s.from.dx, s.from.dy, s.to.dx, s.to.dy));
        break;
      case Shader::Kind::radial:
        if (!(s.radius > 0)) {
          // With no radius, every point lies past the last stop.
          setColor(_cr, s.colors.back());
          return true;
        }
        pattern.reset(cairo_pattern_create_radial(s.center.dx, s.center.dy, 0, s.center.dx, s.center.dy, s.radius));
        break;
      case Shader::Kind::sweep: {
        double x0, y0, x1, y1;
        // cairo measures the current path, so it has to be in place before this call.
        if (stroking) {
          cairo_stroke_extents(_cr, &x0, &y0, &x1, &y1);
        } else {
          cairo_fill_extents(_cr, &x0, &y0, &x1, &y1);
        }
        pattern.reset(sweepPattern(s, x0, y0, x1, y1));
        break;
      }
      case Shader::Kind::solid:
        break;
    }
    // Meshes carry their colours in the patch corners, and adding stops to one would put the
    // pattern into an error state.
    if (s.kind != Shader::Kind::sweep) {
      addColorStops(pattern.get(), s);
      cairo_pattern_set_extend(pattern.get(), extendOf(s.tileMode));
    }
    // The context takes its own reference, so `pattern` may end here.
    cairo_set_source(_cr, pattern.get());
    return true;
  }

  // Uses up the current path either way: cairo_fill clears it, and the other branch does so by
  // hand.
  void fill(const Shader& s, bool evenOdd) {
    cairo_set_fill_rule(_cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (setSource(s, false)) {
      cairo_fill(_cr);
    } else {
      cairo_new_path(_cr);
    }
  }

  // The device pixels a surface covers (groups start at their clip's corner).
  static PixelBox deviceExtents(cairo_surface_t* surface) {
    double ox, oy;
    cairo_surface_get_device_offset(surface, &ox, &oy);
    // A group that starts at pixel (30, 20) has a device offset of (-30, -20), so negating it
    // gives the corner. At 100 by 50 pixels its box is {30, 20, 130, 70}.
    const int x0 = -static_cast<int>(std::lround(ox)), y0 = -static_cast<int>(std::lround(oy));
    return {x0, y0, x0 + cairo_image_surface_get_width(surface), y0 + cairo_image_surface_get_height(surface)};
  }

  // What `draw` paints over the device pixels of `area` (its context's user space
  // is device space), blurred, as a pattern in device space. Large blurs work on a
  // smaller copy: a wide Gaussian keeps no detail a third of sigma across, and the
  // copy is scaled back up with bilinear filtering.
  template <class Draw>
  PatternRef blurred(const PixelBox& area, double sigma, cairo_format_t format, detail::BoxBlur::Edges edges,
                     Draw&& draw) {
    // Callers with a possibly empty area must handle null, as fillThroughDeviceMask() does.
    if (area.empty()) return nullptr;
    // A sigma of 12 shrinks the copy by 4, one below 6 keeps full size, and from 24 on the factor
    // stays at 8.
    const int down = std::clamp(static_cast<int>(sigma / 3), 1, 8);
    // Rounded up so that a last partial pixel keeps its place: 101 pixels shrunk by 4 need 26.
    const int w = std::min((area.width() + down - 1) / down, maxSurfaceSide);
    const int h = std::min((area.height() + down - 1) / down, maxSurfaceSide);
    const int stride = cairo_format_stride_for_width(format, w);
    std::vector<std::uint8_t>& buffer = format == CAIRO_FORMAT_A8 ? _res.mask : _res.pixels;
    // Clears what the previous blur left behind, since `draw` may cover only part of the area.
    buffer.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
    SurfaceRef surface(cairo_image_surface_create_for_data(buffer.data(), format, w, h, stride));
    {
      ContextRef copy(cairo_create(surface.get()));
      // With a factor of 4, the pixel at area.x0 lands on 0 and the one 8 further right on 2.
      cairo_scale(copy.get(), 1.0 / down, 1.0 / down);
      cairo_translate(copy.get(), -area.x0, -area.y0);
      draw(copy.get());
    }
    // cairo has to finish its writes before the blur changes the bytes directly, and is told
    // afterwards that they changed. The blur runs with sigma in the copy's own pixels, so 12 at a
    // factor of 4 becomes 3.
    cairo_surface_flush(surface.get());
    _res.blur.blur(buffer.data(), w, h, stride, format == CAIRO_FORMAT_A8 ? 1 : 4, sigma / down, edges);
    cairo_surface_mark_dirty(surface.get());
    int scale = down;
    if (format == CAIRO_FORMAT_A8 && down > 1) {
      // Masks are scaled back here: pixman has no fast path for a filtered mask.
      const int fw = std::min(area.width(), maxSurfaceSide), fh = std::min(area.height(), maxSurfaceSide);
      const int fullStride = cairo_format_stride_for_width(format, fw);
      _res.fullMask.resize(static_cast<std::size_t>(fullStride) * static_cast<std::size_t>(fh));
      detail::upscaleBilinear(buffer.data(), w, h, stride, down, _res.fullMask.data(), fw, fh, fullStride,
                              _res.upscale);
      surface.reset(cairo_image_surface_create_for_data(_res.fullMask.data(), format, fw, fh, fullStride));
      scale = 1;
    }
    PatternRef pattern(cairo_pattern_create_for_surface(surface.get()));
    cairo_matrix_t toCopy;
    // A pattern's matrix leads from the drawing to the pattern: with x0 = 40 and a scale of 4,
    // device pixel 48 reads copy pixel 2.
    cairo_matrix_init(&toCopy, 1.0 / scale, 0, 0, 1.0 / scale, -area.x0 / double(scale), -area.y0 / double(scale));
    cairo_pattern_set_matrix(pattern.get(), &toCopy);
    // At full size the pixels line up one to one, so no filtering is needed.
    cairo_pattern_set_filter(pattern.get(), scale > 1 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // The edges go on outside the copy just as the blur treated them: repeated when clamped,
    // transparent otherwise.
    cairo_pattern_set_extend(pattern.get(),
                             edges == detail::BoxBlur::Edges::clamp ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    return pattern;
  }

  // The run's glyphs in the shadow's colour, moved by its offset and blurred
  // like a box shadow; the text's own colour or shader plays no part.
  void drawTextShadow(const TextRun& run, const Shadow& shadow) {
    if (shadow.color.alpha() == 0 || !std::isfinite(shadow.offset.dx) || !std::isfinite(shadow.offset.dy)) return;
    TextRun copy = run;
    copy.origin = run.origin + shadow.offset;
    copy.foreground.reset();
    copy.shadows.clear();
    const double sigma = shadow.blurRadius / 2 * transformScale(_cr);
    // A blur too small to show, or one that is NaN, draws the glyphs sharp in the shadow's colour.
    if (!(sigma >= 0.5) || !std::isfinite(sigma)) {
      copy.color = shadow.color;
      cairo_save(_cr);
      _res.textPainter(_cr, copy);
      cairo_restore(_cr);
      return;
    }
    // The mask keeps only coverage, so any opaque colour serves; the shadow's own colour and alpha
    // come in when the mask is filled.
    copy.color = Color(0xFF000000);
    // Glyphs may reach past the measured box (overhangs, accents): half an em of slack.
    const double slack = std::abs(run.fontSize) / 2;
    // The origin sits on the baseline, so the box starts one ascent above it. A font size of 16
    // adds 8 units on every side.
    const Rect ink{copy.origin.dx - slack, copy.origin.dy - run.ascent - slack, run.width + 2 * slack,
                   run.ascent + run.descent + 2 * slack};
    const int margin = static_cast<int>(std::ceil(3 * sigma)) + 1;
    const PixelBox area = deviceBox(_cr, ink).inflated(margin).intersect(clipDeviceBox(_cr).inflated(margin));
    cairo_matrix_t ctm;
    cairo_get_matrix(_cr, &ctm);
    PatternRef mask = blurred(area, sigma, CAIRO_FORMAT_A8, detail::BoxBlur::Edges::transparent, [&](cairo_t* m) {
      cairo_transform(m, &ctm);
      _res.textPainter(m, copy);
    });
    fillThroughDeviceMask(mask.get(), shadow.color);
  }

  void fillThroughDeviceMask(cairo_pattern_t* mask, Color color) {
    if (!mask) return;
    cairo_save(_cr);
    // The clip is kept in device space, so it still applies after the transform is reset.
    cairo_identity_matrix(_cr);
    setColor(_cr, color);
    cairo_mask(_cr, mask);
    cairo_restore(_cr);
  }

  // Replaces what lies behind `bounds` (within the clip) by its blur.
  void blurBackdrop(const Rect& bounds, double sigma) {
    // The target is the innermost open group, so a backdrop inside a layer sees only what that
    // layer holds so far.
    cairo_surface_t* target = cairo_get_group_target(_cr);
    if (!isArgbImage(target)) return;
    const PixelBox targetBox = deviceExtents(target);
    const PixelBox shown = deviceBox(_cr, bounds).intersect(clipDeviceBox(_cr)).intersect(targetBox);
    if (shown.empty()) return;
    // The blur also reads a margin around the visible part, so nearby pixels bleed in. `read`
    // contains `shown`, so it is not empty and blurred() returns a pattern.
    const PixelBox read = shown.inflated(static_cast<int>(std::ceil(3 * sigma)) + 1).intersect(targetBox);
    PatternRef soft = blurred(read, sigma, CAIRO_FORMAT_ARGB32, detail::BoxBlur::Edges::clamp, [target](cairo_t* t) {
      cairo_set_source_surface(t, target, 0, 0);
      // Copies the pixels with their alpha exactly as they are.
      cairo_set_operator(t, CAIRO_OPERATOR_SOURCE);
      cairo_paint(t);
    });
    cairo_save(_cr);
    // `bounds` is in user space, so the clip has to be set before the transform is reset.
    cairo_rectangle(_cr, bounds.left, bounds.top, bounds.width, bounds.height);
    cairo_clip(_cr);
    cairo_identity_matrix(_cr);
    cairo_set_source(_cr, soft.get());
    // The blur takes the place of the old pixels. Painted over them, a translucent backdrop would
    // still show its sharp version underneath.
    cairo_set_operator(_cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(_cr);
    cairo_restore(_cr);
  }

  void drawPixels(const DrawImage& d, Size natural, const Rect& src, double opacity) {
    const ImageData& image = *d.image;
    // Negative sizes become 0 first, as they would wrap to huge values in size_t.
    const std::size_t count = static_cast<std::size_t>(std::max(0, image.pixelWidth)) *
                              static_cast<std::size_t>(std::max(0, image.pixelHeight));
    // Fewer pixels than the size claims would let cairo read past the end of the buffer.
    if (count == 0 || image.argb.size() < count || image.pixelWidth > maxSurfaceSide ||
        image.pixelHeight > maxSurfaceSide) {
      return;
    }
    // cairo only reads these pixels: they are the source here.
    SurfaceRef surface(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.argb.data())), CAIRO_FORMAT_ARGB32,
        image.pixelWidth, image.pixelHeight, image.pixelWidth * 4));
    PatternRef pattern(cairo_pattern_create_for_surface(surface.get()));
    // User space to image pixels: dst onto src, then logical to pixel units.
    const double perX = image.pixelWidth / natural.width, perY = image.pixelHeight / natural.height;
    const double sx = src.width / d.dst.width, sy = src.height / d.dst.height;
    cairo_matrix_t m;
    // For 200 pixels at a natural width of 100, shown whole at left 10 and width 50, sx is 2 and
    // perX is 2. The matrix is then 4x - 40, which takes 10 to pixel 0 and 60 to pixel 200.
    cairo_matrix_init(&m, sx * perX, 0, 0, sy * perY, (src.left - d.dst.left * sx) * perX,
                      (src.top - d.dst.top * sy) * perY);
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_GOOD);
    // At the borders the filter repeats the outermost pixels and does not blend them with
    // transparency.
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
    paintImage(pattern.get(), d, opacity);
  }

  void drawSvg(const DrawImage& d, Size natural, const Rect& src, double opacity) {
    RsvgHandle* handle = _res.svgs.handleFor(d.image);
    if (!handle) return;
    // The document fills its natural size; src onto dst is a transform, which
    // keeps a non-uniform mapping exact (a viewport would keep the aspect ratio).
    const double sx = d.dst.width / src.width, sy = d.dst.height / src.height;
    const RsvgRectangle viewport{0, 0, natural.width, natural.height};
    // Opacity, tint and blending have to act on the finished picture, not on each of its shapes,
    // so they call for a group. A plain image is rendered straight to the target.
    const bool layered = opacity < 1 || d.tint || d.blend != BlendMode::srcOver;
    if (layered) cairo_push_group(_cr);
    cairo_save(_cr);
    // Together with the scale this puts src.left at dst.left and src.top at dst.top.
    cairo_translate(_cr, d.dst.left - src.left * sx, d.dst.top - src.top * sy);
    cairo_scale(_cr, sx, sy);
    GError* error = nullptr;
    rsvg_handle_render_document(handle, _cr, &viewport, &error);
    if (error) g_error_free(error);
    cairo_restore(_cr);
    if (!layered) return;
    PatternRef group(cairo_pop_group(_cr));
    paintImage(group.get(), d, opacity);
  }

  // The image through the clip (dst), at `opacity`, or the tint through its alpha.
  // The clip also keeps unbounded blend modes (srcIn, dstIn, src, clear) within dst.
  void paintImage(cairo_pattern_t* image, const DrawImage& d, double opacity) {
    cairo_set_operator(_cr, cairoOperator(d.blend));
    if (d.tint) {
      // cairo_mask takes no alpha of its own, so the opacity goes into the colour.
      setColor(_cr, *d.tint, opacity);
      cairo_mask(_cr, image);
    } else {
      cairo_set_source(_cr, image);
      cairo_paint_with_alpha(_cr, opacity);
    }
    cairo_set_operator(_cr, CAIRO_OPERATOR_OVER);
  }

  cairo_t* _cr;
  RasterResources& _res;
  // Holds one entry for each push still open, skipped ones included.
  std::vector<Layer> _layers;
  std::vector<PushMask> _masks;  // the open masks, innermost last
  int _skipped = 0;
  std::size_t _floor = 0;  // layers below belong to the pictures being played
  int _pictureDepth = 0;
};

// An explicit scale that is zero, negative or not finite turns into 1, not into the list's own
// ratio.
double frameScale(const DisplayList& list, std::optional<double> scale) {
  const double s = scale.value_or(list.devicePixelRatio);
  return s > 0 && std::isfinite(s) ? s : 1;
}

int pixelExtent(double logical, double scale) {
  const double v = logical * scale;
  if (!(v > 0)) return 0;
  // A hair under a whole pixel is that pixel, not one more.
  return static_cast<int>(std::min<double>(maxSurfaceSide, std::ceil(v - 1e-6)));
}

}  // namespace

struct CairoRasterizer::Impl {
  RasterResources resources;

  // Draws the list over `image`: everywhere, or only within the damage.
  void draw(RasterImage& image, const DisplayList& list, double scale, bool damageOnly) {
    if (image.empty()) return;
    // The surface writes straight into the image's memory, so the vector must not be resized until
    // drawing is done.
    SurfaceRef surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.argb.data()),
                                                           CAIRO_FORMAT_ARGB32, image.width, image.height,
                                                           image.width * 4));
    ContextRef context(cairo_create(surface.get()));
    cairo_t* cr = context.get();
    if (damageOnly) {
      bool any = false;
      for (const Rect& r : list.damage) {
        // Rounded outward to whole pixels: 10.3 to 20.6 becomes 10 to 21. Pixels touched only in
        // part are thus redrawn entirely, and the clip has no soft edge that would mix old and
        // new.
        const PixelBox box = PixelBox{pixelFloor(r.left * scale), pixelFloor(r.top * scale),
                                      pixelCeil(r.right() * scale), pixelCeil(r.bottom() * scale)}
                                 .intersect({0, 0, image.width, image.height});
        if (box.empty()) continue;
        cairo_rectangle(cr, box.x0, box.y0, box.width(), box.height());
        any = true;
      }
      // The damage lies wholly outside the image, so nothing needs redrawing.
      if (!any) return;
      cairo_clip(cr);
    }
    if (damageOnly || list.background) {
      // A damaged area still holds the last frame, so it is overwritten even when the list has no
      // background; painting transparent with OVER would change nothing.
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      setColor(cr, list.background.value_or(Color(0)));
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    // Applied only now, because the damage boxes above are already in pixels.
    cairo_scale(cr, scale, scale);
    ListPlayer(cr, resources).play(list.items);
    // The context goes first, then the flush makes sure the pixels have reached the image's
    // memory.
    context.reset();
    cairo_surface_flush(surface.get());
    resources.svgs.dropExpired();
  }
};

CairoRasterizer::CairoRasterizer(TextPainter textPainter) : _impl(std::make_unique<Impl>()) {
  _impl->resources.textPainter = std::move(textPainter);
}

// Defaulted here because unique_ptr can only destroy Impl where the type is complete. A rasterizer
// that was moved from has no Impl and must not be asked to draw.
CairoRasterizer::~CairoRasterizer() = default;
CairoRasterizer::CairoRasterizer(CairoRasterizer&&) noexcept = default;
CairoRasterizer& CairoRasterizer::operator=(CairoRasterizer&&) noexcept = default;

std::pair<int, int> CairoRasterizer::pixelSize(const DisplayList& list, std::optional<double> scale) {
  const double s = frameScale(list, scale);
  return {pixelExtent(list.size.width, s), pixelExtent(list.size.height, s)};
}

RasterImage CairoRasterizer::rasterize(const DisplayList& list, std::optional<double> scale) {
  const auto [w, h] = pixelSize(list, scale);
  RasterImage image(w, h);
  _impl->draw(image, list, frameScale(list, scale), false);
  return image;
}

// Updates an image that holds the previous frame. If its size no longer fits, the whole list is
// drawn afresh and the damage is ignored; if it fits and there is no damage, the image is left as
// it is.
void CairoRasterizer::rasterizeInto(RasterImage& image, const DisplayList& list, std::optional<double> scale) {
  const auto [w, h] = pixelSize(list, scale);
  if (image.width != w || image.height != h || image.argb.size() != static_cast<std::size_t>(w) * h) {
    image = rasterize(list, scale);
    return;
  }
  if (list.damage.empty()) return;
  _impl->draw(image, list, frameScale(list, scale), true);
}

// Builds a rasterizer for one call, so parsed SVGs and blur buffers are thrown away afterwards.
// For repeated frames, keeping a CairoRasterizer avoids that work.
RasterImage rasterize(const DisplayList& list, std::optional<double> scale, TextPainter textPainter) {
  return CairoRasterizer(std::move(textPainter)).rasterize(list, scale);
}

void rasterizeInto(RasterImage& image, const DisplayList& list, std::optional<double> scale, TextPainter textPainter) {
  CairoRasterizer(std::move(textPainter)).rasterizeInto(image, list, scale);
}

}  // namespace tk
