#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/paint/matrix.hpp"
#include "toolkit/ui/painting/border_radius.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/painting/shadow.hpp"
#include "toolkit/ui/painting/tile_mode.hpp"

// What a frame draws, in logical pixels, as plain values: the toolkit paints its
// laid-out tree into one, and each backend (cairo, the browser page) draws it
// without laying anything out itself.
namespace tk {

struct RRect {
  Rect rect;
  BorderRadius radii;
  bool isRect() const { return radii.isZero(); }
  // Radii made non-negative and scaled down together until adjacent corners fit
  // along every side, as layout's boxes draw them.
  RRect normalized() const;
  // Grown by `delta` on every side (shrunk when negative), the radii with it, as
  // shadow spread and stroke alignment need.
  RRect inflated(double delta) const;
  friend bool operator==(const RRect&, const RRect&) = default;
};

// A path in the coordinates of the list at the point it is drawn.
struct Path {
  enum class Verb : std::uint8_t { moveTo, lineTo, cubicTo, close };
  std::vector<Verb> verbs;
  std::vector<Offset> points;  // 1 per moveTo/lineTo, 3 per cubicTo
  bool evenOdd = false;

  Path& moveTo(Offset p);
  Path& lineTo(Offset p);
  Path& cubicTo(Offset c1, Offset c2, Offset p);
  // An arc of the ellipse in `oval` as cubic curves, joined to the current point by a line.
  Path& arcTo(Rect oval, double startRadians, double sweepRadians, bool forceMoveTo = false);
  Path& close();
  Path& addRect(Rect r);
  Path& addRRect(const RRect& r);
  Path& addOval(Rect oval);
  Rect bounds() const;
  bool empty() const { return verbs.empty(); }
  friend bool operator==(const Path&, const Path&) = default;
};

enum class BlendMode : std::uint8_t { srcOver, multiply, screen, overlay, darken, lighten, plus, srcIn, dstIn, dstOut, clear, src };

// How an area is filled: one colour or a gradient, in the list's coordinates.
struct Shader {
  enum class Kind : std::uint8_t { solid, linear, radial, sweep };
  Kind kind = Kind::solid;
  Color color;               // solid
  Offset from, to;           // linear: the gradient's line
  Offset center;             // radial, sweep
  double radius = 0;         // radial
  double startAngle = 0;     // sweep, radians from the x axis, clockwise
  double endAngle = 6.283185307179586;
  std::vector<Color> colors;
  std::vector<double> stops;  // empty: evenly spread
  TileMode tileMode = TileMode::clamp;  // linear and radial: beyond the ends
  friend bool operator==(const Shader&, const Shader&) = default;
};

inline Shader solid(Color c) { return Shader{.color = c}; }

enum class StrokeAlign : std::uint8_t { inside, center, outside };
enum class StrokeCap : std::uint8_t { butt, round, square };

struct Stroke {
  double width = 1;
  StrokeAlign align = StrokeAlign::center;  // where the line lies for rectangles and rounded ones
  StrokeCap cap = StrokeCap::butt;
  std::vector<double> dashes;  // on, off, ...; empty: solid
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// Decoded pixels or an SVG document; the backends draw either. Shared by the
// image cache and every list that shows the image.
struct ImageData {
  std::string source;  // asset path or address, what the page loads
  Size naturalSize;    // logical size from the file
  int pixelWidth = 0;
  int pixelHeight = 0;
  std::vector<std::uint32_t> argb;  // premultiplied, row-major (raster images)
  std::string svg;                  // SVG documents are drawn as vectors
  bool isSvg() const { return !svg.empty(); }
  std::size_t byteSize() const { return argb.size() * 4 + svg.size(); }
};

// One line of text shaped by the text engine: a backend draws `text` with the
// font at `origin` (left end of the baseline); `width` is what layout measured.
struct TextRun {
  std::string text;
  std::string fontFamily;
  int fontWeight = 400;
  bool italic = false;
  double fontSize = 14;
  double letterSpacing = 0;
  Color color = Color(0xFF000000);
  Offset origin;
  double width = 0;
  double ascent = 0;   // above the baseline
  double descent = 0;  // below it
  // Paints the glyphs instead of `color` (in the same coordinates as `origin`).
  std::optional<Shader> foreground;
  // Drawn under the glyphs, first to last; decorations cast none.
  std::vector<Shadow> shadows;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct DrawRect { Rect rect; Shader fill; };
struct DrawRRect { RRect rrect; Shader fill; };
struct DrawPath { Path path; Shader fill; std::optional<Stroke> stroke; };  // stroke set: stroked, not filled
// The outline of a rounded rectangle.
struct DrawBorder { RRect rrect; Color color; Stroke stroke; };
struct DrawLine { Offset from, to; Color color; Stroke stroke; };
// A box shadow cast by `rrect` (outer), or thrown inside it (inset).
struct DrawShadow { RRect rrect; Color color; Offset offset; double blurRadius = 0; double spreadRadius = 0; bool inset = false; };
struct DrawImage {
  std::shared_ptr<const ImageData> image;
  Rect src;  // in the image's logical coordinates
  Rect dst;
  double opacity = 1;
  std::optional<Color> tint;  // replaces the colours, keeps the alpha
  BlendMode blend = BlendMode::srcOver;
};
struct DrawText { TextRun run; };
struct PushClip { RRect rrect; std::optional<Path> path; bool antiAlias = true; };
struct PushTransform { Matrix matrix; };
struct PushOpacity { double opacity = 1; };
struct PushBlur { double sigma = 0; bool backdrop = false; Rect bounds; };  // backdrop: blurs what lies behind `bounds`
struct PushBlend { BlendMode mode = BlendMode::srcOver; };
// The content drawn as one layer, then kept only as far as the shader's alpha
// over `rect` goes (destination-in); nothing of it shows outside `rect`.
struct PushMask { Rect rect; Shader shader; };
struct Pop {};

struct Picture;
// A recorded sub-list drawn at `offset`: frames share the pictures of what did
// not change, so a frame's list costs what changed, not the whole tree.
struct DrawPicture { std::shared_ptr<const Picture> picture; Offset offset; };

using DisplayItem = std::variant<DrawRect, DrawRRect, DrawPath, DrawBorder, DrawLine, DrawShadow, DrawImage, DrawText,
                                 PushClip, PushTransform, PushOpacity, PushBlur, PushBlend, Pop, DrawPicture, PushMask>;

// Items in the coordinates of the picture's origin; its pushes are balanced.
struct Picture {
  std::vector<DisplayItem> items;
};

struct DisplayList {
  Size size;                   // the view, logical pixels
  double devicePixelRatio = 1;
  std::optional<Color> background;
  std::vector<DisplayItem> items;
  std::vector<Rect> damage;  // what changed since the previous frame; empty: nothing

  bool balanced() const;  // every push has its pop
};

}  // namespace tk
