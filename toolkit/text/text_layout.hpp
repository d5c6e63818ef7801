#pragma once

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/painting/text_style.hpp"

namespace tk {

// A text style with every field decided (the widget merged its ancestors' and
// the theme's), in logical pixels before the text scale.
struct ResolvedTextStyle {
  std::string fontFamily = "Manrope";
  double fontSize = 14;
  int fontWeight = 400;
  bool italic = false;
  Color color = Color(0xFF000000);
  double letterSpacing = 0;
  std::optional<double> height;  // line height as a multiple of the font size
  TextDecoration decoration = TextDecoration::none;
  Color decorationColor = Color(0xFF000000);
  // Paints the glyphs instead of `color`, in the paragraph's coordinates.
  std::optional<Shader> foreground;
  std::vector<Shadow> shadows;  // cast by the glyphs, not by decorations
  std::optional<Color> background;  // fills the runs' line boxes, spaces included
  friend bool operator==(const ResolvedTextStyle&, const ResolvedTextStyle&) = default;
};

// One styled piece of a paragraph (a flattened span); UTF-8.
struct TextSegment {
  std::string text;
  ResolvedTextStyle style;
  friend bool operator==(const TextSegment&, const TextSegment&) = default;
};

struct TextLayoutRequest {
  std::vector<TextSegment> segments;
  double maxWidth = std::numeric_limits<double>::infinity();
  std::optional<int> maxLines;
  bool ellipsis = false;  // the last line kept ends with "…" when text was cut
  bool softWrap = true;
  TextAlign align = TextAlign::start;
  double textScale = 1;
  friend bool operator==(const TextLayoutRequest&, const TextLayoutRequest&) = default;
};

struct TextLineMetrics {
  double left = 0;     // where the line's ink starts (alignment)
  double top = 0;
  double width = 0;
  double height = 0;
  double baseline = 0;  // from the layout's top
  int startUtf16 = 0;   // the line's text, in UTF-16 units of the whole text
  int endUtf16 = 0;
};

// A laid-out paragraph. Offsets into the text count UTF-16 units, as text
// fields do; coordinates are relative to the paragraph's top-left.
class TextLayout {
 public:
  virtual ~TextLayout() = default;

  Size size;                 // the box the text needs (at most maxWidth wide)
  int lineCount = 0;
  bool didOverflow = false;  // lines or characters were cut (maxLines, or one line wider than maxWidth without wrapping)
  double minIntrinsicWidth = 0;  // widest unbreakable piece
  double maxIntrinsicWidth = 0;  // width on one line
  double firstBaseline = 0;
  std::vector<TextLineMetrics> lines;
  std::vector<TextRun> runs;  // what to draw, positioned from the top-left; the ellipsis included
  struct Decoration { Offset from, to; double thickness = 1; Color color; };
  std::vector<Decoration> decorations;  // underlines, overlines, strike-throughs
  struct Background { Rect rect; Color color; };
  std::vector<Background> backgrounds;  // painted before the runs

  // The caret before the UTF-16 offset (its height is the line's).
  virtual Rect caretRect(int utf16Offset) const = 0;
  // The boxes covering [start, end), one or more per line.
  virtual std::vector<Rect> selectionRects(int startUtf16, int endUtf16) const = 0;
  // The offset nearest to a point (for taps in a text field).
  virtual int offsetAt(Offset point) const = 0;
};

}  // namespace tk
