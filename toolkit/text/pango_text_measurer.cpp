/*
 * Lays styled text out with Pango and turns the result into positioned runs, backgrounds,
 * decoration lines and line metrics. A request goes through the layout cache, then StyledText,
 * then a PangoLayout; when an ellipsis must stand for dropped lines, a shortened text is laid out
 * a second time. PangoParagraph then takes the layout over, and its build() must fill the lines
 * before caret, selection or hit queries read them. Pango counts in UTF-8 bytes and its own units,
 * callers in UTF-16 offsets and pixels, so both are converted at that border.
 */
#include "toolkit/text/pango_text_measurer.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/text/detail/lru_cache.hpp"
#include "toolkit/text/detail/pango_font_collection.hpp"
#include "toolkit/text/detail/styled_text.hpp"
#include "toolkit/text/detail/utf16_index.hpp"

namespace tk {

namespace {

using detail::GObjectPtr;
using detail::PangoAttrListPtr;
using detail::StyledText;
using detail::Utf16Index;

constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";  // U+2028: a break inside one paragraph
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";
constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
// About ten Pango units, so a line that just fills maxWidth does not count as overflowing after
// rounding.
constexpr double kWidthSlack = 0.01;  // Pango units round to 1/1024 px

double px(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

struct IterFree {
  void operator()(PangoLayoutIter* iter) const { pango_layout_iter_free(iter); }
};
struct MetricsUnref {
  void operator()(PangoFontMetrics* metrics) const { pango_font_metrics_unref(metrics); }
};

// Scales size and letter spacing together. Both the attributes Pango measures with and the runs
// handed out for drawing come through here, which keeps the two in step.
detail::ShapedFont shapedFontOf(const ResolvedTextStyle& style, double scale) {
  return {style.fontFamily, style.fontWeight, style.italic, style.fontSize * scale, style.letterSpacing * scale};
}

// Widens 0..255 to 0..65535 exactly: 65535 / 255 is 257, so 255 gives 65535 and 128 gives 32896.
guint16 channel16(int channel) { return static_cast<guint16>(channel * 257); }

// Turns the style list into Pango attributes over byte ranges. A style reaches from its own start
// to the next style's start, so `starts` has to be in ascending order.
PangoAttrListPtr paragraphAttributes(const StyledText& text, double scale) {
  PangoAttrListPtr list(pango_attr_list_new());
  for (std::size_t i = 0; i < text.styles.size(); ++i) {
    const ResolvedTextStyle& style = text.styles[i];
    const auto start = static_cast<guint>(text.starts[i]);
    // The last range is open-ended, so an ellipsis that shortenedText() put after the text takes
    // the last kept style.
    const guint end =
        i + 1 < text.styles.size() ? static_cast<guint>(text.starts[i + 1]) : PANGO_ATTR_INDEX_TO_TEXT_END;
    detail::insertFontAttributes(list.get(), shapedFontOf(style, scale), start, end);
    // `height` is a multiple of the font size: 10 px with height 2 at scale 2 asks for 40 px, or
    // 40960 units. Without it the font's own line height stands.
    if (style.height) {
      const int height = pango_units_from_double(style.fontSize * *style.height * scale);
      detail::insertAttribute(list.get(), pango_attr_line_height_new_absolute(height), start, end);
    }
    // Pango draws neither colours nor decorations here; they keep pieces of
    // different styles in runs of their own.
    const Color color = style.color;
    detail::insertAttribute(
        list.get(),
        pango_attr_foreground_new(channel16(color.red()), channel16(color.green()), channel16(color.blue())), start,
        end);
    detail::insertAttribute(list.get(), pango_attr_foreground_alpha_new(channel16(color.alpha())), start, end);
    if (style.decoration != TextDecoration::none) {
      const Color line = style.decorationColor;
      const guint16 r = channel16(line.red()), g = channel16(line.green()), b = channel16(line.blue());
      switch (style.decoration) {
        case TextDecoration::underline:
          detail::insertAttribute(list.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
          detail::insertAttribute(list.get(), pango_attr_underline_color_new(r, g, b), start, end);
          break;
        case TextDecoration::overline:
          detail::insertAttribute(list.get(), pango_attr_overline_new(PANGO_OVERLINE_SINGLE), start, end);
          detail::insertAttribute(list.get(), pango_attr_overline_color_new(r, g, b), start, end);
          break;
        case TextDecoration::lineThrough:
          detail::insertAttribute(list.get(), pango_attr_strikethrough_new(TRUE), start, end);
          detail::insertAttribute(list.get(), pango_attr_strikethrough_color_new(r, g, b), start, end);
          break;
        case TextDecoration::none:
          break;
      }
    }
  }
  return list;
}

// What differs between the layouts made of one text. The defaults describe an unbounded paragraph
// without soft wraps, which layout() uses to measure intrinsic widths.
struct LayoutShape {
  int width = -1;  // Pango units; -1: no limit
  PangoWrapMode wrap = PANGO_WRAP_WORD_CHAR;
  bool ellipsize = false;
  int height = -1;  // negative: lines per paragraph when ellipsizing
  TextAlign align = TextAlign::start;
};

// The layout takes its own reference to the attribute list, so the local one may be released on
// return.
GObjectPtr<PangoLayout> newLayout(PangoContext* context, const StyledText& text, double scale,
                                  const LayoutShape& shape) {
  GObjectPtr<PangoLayout> layout(pango_layout_new(context));
  pango_layout_set_text(layout.get(), text.text.data(), static_cast<int>(text.text.size()));
  const PangoAttrListPtr attributes = paragraphAttributes(text, scale);
  pango_layout_set_attributes(layout.get(), attributes.get());
  pango_layout_set_width(layout.get(), shape.width);
  pango_layout_set_wrap(layout.get(), shape.wrap);
  if (shape.ellipsize) {
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout.get(), shape.height);
  }
  switch (shape.align) {
    case TextAlign::left:
    case TextAlign::start:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
      break;
    case TextAlign::right:
    case TextAlign::end:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
      break;
    case TextAlign::center:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
      break;
    // Justified text still needs an alignment for lines Pango does not stretch, such as the last
    // one of a paragraph.
    case TextAlign::justify:
      pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
      pango_layout_set_justify(layout.get(), TRUE);
      break;
  }
  return layout;
}

// Whether a line ends where the text does not (a soft wrap), or was ellipsized.
bool wrapsOrEllipsizes(PangoLayout* layout) {
  if (pango_layout_is_ellipsized(layout)) return true;
  GSList* lines = pango_layout_get_lines_readonly(layout);
  // The first line is skipped because it begins a paragraph by definition. A later line that does
  // not begin one continues the text before it.
  for (GSList* node = lines != nullptr ? lines->next : nullptr; node != nullptr; node = node->next) {
    if (!static_cast<PangoLayoutLine*>(node->data)->is_paragraph_start) return true;
  }
  return false;
}

struct IntrinsicWidths {
  double min = 0;
  double max = 0;
};

// From a layout without soft wraps: the longest line, and the widest piece
// between two break opportunities (without its trailing spaces), which is what
// a layout at width 0 would give.
IntrinsicWidths intrinsicWidthsOf(PangoLayout* layout) {
  IntrinsicWidths widths;
  const char* text = pango_layout_get_text(layout);
  int attrCount = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attrCount);
  // One slot per character plus one for the position after the last, which stays 0. The minimum of
  // one keeps the vector non-empty.
  std::vector<int> charWidths(static_cast<std::size_t>(std::max(attrCount, 1)), 0);
  for (GSList* node = pango_layout_get_lines_readonly(layout); node != nullptr; node = node->next) {
    auto* line = static_cast<PangoLayoutLine*>(node->data);
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    widths.max = std::max(widths.max, px(logical.width));
    for (GSList* run = line->runs; run != nullptr; run = run->next) {
      auto* item = static_cast<PangoGlyphItem*>(run->data);
      // Items are placed by byte but widths and break attributes by character, so the byte offset
      // becomes a character index here.
      const auto first = static_cast<std::size_t>(g_utf8_pointer_to_offset(text, text + item->item->offset));
      // Pango writes num_chars values from `first` on; an item that would not fit is passed over
      // rather than written beyond the vector.
      if (first + static_cast<std::size_t>(item->item->num_chars) > charWidths.size()) continue;
      pango_glyph_item_get_logical_widths(item, text, charWidths.data() + first);
    }
  }
  int piece = 0;
  int trailingSpace = 0;
  // Sums characters into pieces between break opportunities. With 5 px characters "a bbb cc" gives
  // 10 - 5, 20 - 5 and 10, so the minimum is 15 px. The last attribute belongs to the end of the
  // text, not to a character, and is left out.
  for (int c = 0; c + 1 < attrCount; ++c) {
    // is_line_break at `c` allows a break before that character, so the piece gathered so far is
    // complete.
    if (c > 0 && attrs[c].is_line_break) {
      widths.min = std::max(widths.min, px(piece - trailingSpace));
      piece = 0;
      trailingSpace = 0;
    }
    piece += charWidths[static_cast<std::size_t>(c)];
    // Grows over a row of spaces and falls back to 0 at the next visible character, so spaces
    // inside or before a piece stay in its width.
    trailingSpace = attrs[c].is_white ? trailingSpace + charWidths[static_cast<std::size_t>(c)] : 0;
  }
  // The last piece has no break opportunity after it inside the loop, so it is counted here.
  widths.min = std::max(widths.min, px(piece - trailingSpace));
  return widths;
}

// The length of a paragraph break at `i` ("\r\n", "\n", "\r", U+2029), or 0.
std::size_t paragraphBreakAt(std::string_view text, std::size_t i) {
  // Lengths are in bytes, and "\r\n" is one break of two. `i` must lie inside the text; both
  // callers check that first.
  if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
  if (text[i] == '\n') return 1;
  if (text.substr(i, kParagraphSeparator.size()) == kParagraphSeparator) return kParagraphSeparator.size();
  return 0;
}

// The text up to `cutByte`, as one paragraph when `oneParagraph` (Pango limits
// lines per paragraph), with "…" after it when `ellipsis`. Breaks keep their
// UTF-16 length, so offsets into the kept text do not move.
StyledText shortenedText(const StyledText& text, std::size_t cutByte, bool oneParagraph, bool ellipsis) {
  StyledText out;
  // Maps old byte offsets to new ones, with one more slot for the cut itself. "a\r\nb" kept whole
  // as one paragraph gives 0, 1, 4, 7, 8. Style starts are moved through it, because a replaced
  // break takes more bytes than before.
  std::vector<int> newByteAt(cutByte + 1, 0);
  std::size_t i = 0;
  while (i < cutByte) {
    const std::size_t breakLength = oneParagraph ? paragraphBreakAt(text.text, i) : 0;
    newByteAt[i] = static_cast<int>(out.text.size());
    if (breakLength == 0) {
      out.text += text.text[i++];
      continue;
    }
    if (breakLength == 2) {
      // "\r\n": an invisible character takes the place of "\r" at the line's end.
      out.text += kZeroWidthSpace;
      // A style may start between "\r" and "\n", so the second byte needs an entry of its own.
      newByteAt[i + 1] = static_cast<int>(out.text.size());
    }
    out.text += kLineSeparator;
    i += breakLength;
  }
  newByteAt[cutByte] = static_cast<int>(out.text.size());
  for (std::size_t s = 0; s < text.styles.size(); ++s) {
    // Styles that start at or after the cut cover no kept text. The first one stays even when the
    // cut is at 0, so an ellipsis or an empty text still has a style.
    if (s > 0 && static_cast<std::size_t>(text.starts[s]) >= cutByte) break;
    out.starts.push_back(newByteAt[static_cast<std::size_t>(text.starts[s])]);
    out.styles.push_back(text.styles[s]);
  }
  if (ellipsis) out.text += kEllipsis;
  return out;
}

// U+200B is named because Unicode does not class it as white space, yet shortenedText() inserts it
// as part of a break.
bool isBreakOrSpace(gunichar c) { return g_unichar_isspace(c) || c == 0x2028 || c == 0x200B; }

// A laid-out paragraph: the Pango layout stays for caret and hit queries.
class PangoParagraph final : public TextLayout {
 public:
  // `keptLines` must be at least 1, since the last kept line is read below. `endUtf16` leaves an
  // added ellipsis out of the offsets: "one\ntwo" cut to "one…" has four units, but its text ends
  // at 3.
  PangoParagraph(std::shared_ptr<const FontCollection> fonts, GObjectPtr<PangoLayout> layout, int keptLines,
                 int endUtf16)
      : _fonts(std::move(fonts)),
        _layout(std::move(layout)),
        _index(pango_layout_get_text(_layout.get())),
        _endUtf16(std::min(endUtf16, _index.utf16Length())) {
    for (int i = 0; i < keptLines; ++i) _lines.push_back(pango_layout_get_line_readonly(_layout.get(), i));
    const PangoLayoutLine* last = _lines.back();
    // With dropped lines the layout holds more text than is shown, so the end comes from the last
    // kept line instead of the whole text.
    _endByte =
        keptLines < pango_layout_get_line_count(_layout.get()) ? last->start_index + last->length : _index.byteLength();
    _endUtf16 = std::min(_endUtf16, _index.utf16At(_endByte));
  }

  // Fills the public TextLayout fields. Call it once, with the same text and scale the layout was
  // made from: it appends to the lists, and it looks styles up by byte offset.
  void build(const StyledText& text, double scale, const TextLayoutRequest& request);

  // Offsets outside the kept text are clamped, so one past the end gives the caret at the end.
  Rect caretRect(int utf16Offset) const override {
    const int byte = _index.byteAt(std::clamp(utf16Offset, 0, _endUtf16));
    int line = 0;
    int x = 0;
    pango_layout_index_to_line_x(_layout.get(), byte, FALSE, &line, &x);
    if (line >= static_cast<int>(_lines.size()) && byte > 0) {
      // The end of the last kept line: after its last character, not on the next line.
      const char* base = pango_layout_get_text(_layout.get());
      // The end offset is also the start of the first dropped line, and Pango reports it there.
      // Asking for the trailing edge of the character before keeps the caret on the last kept
      // line.
      const auto previous = static_cast<int>(g_utf8_find_prev_char(base, base + byte) - base);
      pango_layout_index_to_line_x(_layout.get(), previous, TRUE, &line, &x);
    }
    const TextLineMetrics& metrics = lines[static_cast<std::size_t>(std::clamp(line, 0, lineCount - 1))];
    // This x counts from the line's own left edge, so the line's left is added rather than _dx.
    return {metrics.left + px(x), metrics.top, 0, metrics.height};
  }

  // The ends may come in either order, and equal ends give no rectangles. Text of mixed direction
  // can give several rectangles on one line, because one range of bytes may then lie in separate
  // places.
  std::vector<Rect> selectionRects(int startUtf16, int endUtf16) const override {
    const int from = _index.byteAt(std::clamp(std::min(startUtf16, endUtf16), 0, _endUtf16));
    const int to = _index.byteAt(std::clamp(std::max(startUtf16, endUtf16), 0, _endUtf16));
    std::vector<Rect> rects;
    for (std::size_t i = 0; i < _lines.size(); ++i) {
      PangoLayoutLine* line = _lines[i];
      const int a = std::max(from, line->start_index);
      const int b = std::min(to, line->start_index + line->length);
      if (a >= b) continue;
      int* ranges = nullptr;
      int count = 0;
      pango_layout_line_get_x_ranges(line, a, b, &ranges, &count);
      for (int r = 0; r < count; ++r) {
        // These ranges count from the layout's left edge, alignment included, so they are moved by
        // _dx.
        const double left = px(ranges[2 * r]) + _dx;
        const double right = px(ranges[2 * r + 1]) + _dx;
        if (right > left) rects.push_back({left, lines[i].top, right - left, lines[i].height});
      }
      // Pango allocates the array for the caller, who has to free it.
      g_free(ranges);
    }
    return rects;
  }

  // Picks the line from the y coordinate first: a point above the text uses the first line, one
  // below it the last kept line.
  int offsetAt(Offset point) const override {
    std::size_t line = 0;
    while (line + 1 < lines.size() && point.dy >= lines[line].top + lines[line].height) ++line;
    const TextLineMetrics& metrics = lines[line];
    int index = 0;
    int trailing = 0;
    // The middle of the chosen line is passed instead of the point's own y, so Pango settles on
    // the same line and cannot answer with a dropped one.
    pango_layout_xy_to_index(_layout.get(), pango_units_from_double(point.dx - _dx),
                             pango_units_from_double(metrics.top + metrics.height / 2), &index, &trailing);
    const char* base = pango_layout_get_text(_layout.get());
    const char* at = base + index;
    // `trailing` counts characters from the start of the hit cluster to its far edge, so the step
    // is made in characters, not bytes.
    for (int i = 0; i < trailing && *at != '\0'; ++i) at = g_utf8_next_char(at);
    const int byte = std::min(static_cast<int>(at - base), _endByte);
    // A hit on an added ellipsis falls back to the end of the real text.
    return std::min(_index.utf16At(byte), _endUtf16);
  }

 private:
  void addRuns(const StyledText& text, double scale, bool justified, PangoGlyphItem* item, int x, double baseline);

  std::shared_ptr<const FontCollection> _fonts;  // the layout's fonts live in its font map
  GObjectPtr<PangoLayout> _layout;
  Utf16Index _index;
  std::vector<PangoLayoutLine*> _lines;  // the kept ones, owned by the layout
  // The largest offset queries use or return. It is declared after _index because the constructor
  // computes it from there.
  int _endUtf16;
  int _endByte = 0;  // where kept text ends in the layout
  double _dx = 0;    // from Pango's x (aligned in maxWidth) to ours (aligned in the widest line)
};

// Works in two passes, because the shift _dx depends on the leftmost of all kept lines and must be
// known before a line or run is placed.
void PangoParagraph::build(const StyledText& text, double scale, const TextLayoutRequest& request) {
  std::unique_ptr<PangoLayoutIter, IterFree> iter(pango_layout_get_iter(_layout.get()));
  std::vector<PangoRectangle> extents;
  std::vector<int> baselines;
  for (std::size_t i = 0; i < _lines.size(); ++i) {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(iter.get(), nullptr, &logical);
    extents.push_back(logical);
    baselines.push_back(pango_layout_iter_get_baseline(iter.get()));
    pango_layout_iter_next_line(iter.get());
  }
  int minX = INT_MAX;
  for (const PangoRectangle& logical : extents) minX = std::min(minX, logical.x);
  // Centring a 60 px line in 100 px puts it at x = 20; _dx = -20 brings it back to 0, and narrower
  // lines keep their distance from it.
  _dx = -px(minX);

  const std::string_view all(pango_layout_get_text(_layout.get()));
  const bool justified = request.align == TextAlign::justify;
  for (std::size_t i = 0; i < _lines.size(); ++i) {
    const PangoRectangle& logical = extents[i];
    const PangoLayoutLine* line = _lines[i];
    std::string_view lineText =
        all.substr(static_cast<std::size_t>(line->start_index), static_cast<std::size_t>(line->length));
    // Pango counts U+2028 as part of the line it ends. It is taken off, with the zero-width space
    // that stands for "\r", so endUtf16 stops before the break as it does at an ordinary newline.
    if (lineText.ends_with(kLineSeparator)) {
      lineText.remove_suffix(kLineSeparator.size());
      if (lineText.ends_with(kZeroWidthSpace)) lineText.remove_suffix(kZeroWidthSpace.size());
    }
    const int end = line->start_index + static_cast<int>(lineText.size());
    lines.push_back({.left = px(logical.x) + _dx,
                     .top = px(logical.y),
                     .width = px(logical.width),
                     .height = px(logical.height),
                     .baseline = px(baselines[i]),
                     .startUtf16 = _index.utf16At(line->start_index),
                     .endUtf16 = _index.utf16At(end)});
    size.width = std::max(size.width, px(logical.width));
    didOverflow = didOverflow || px(logical.width) > request.maxWidth + kWidthSlack;

    // The pen stays in whole Pango units and moves on even when an item yields no run, so blanks
    // keep their place and rounding does not add up.
    int x = logical.x;
    for (GSList* node = line->runs; node != nullptr; node = node->next) {
      auto* item = static_cast<PangoGlyphItem*>(node->data);
      addRuns(text, scale, justified, item, x, px(baselines[i]));
      x += pango_glyph_string_get_width(item->glyphs);
    }
  }
  lineCount = static_cast<int>(lines.size());
  // Measured to the bottom of the last kept line, so dropped lines take no height.
  size.height = lines.back().top + lines.back().height;
  firstBaseline = lines.front().baseline;
  didOverflow = didOverflow || pango_layout_is_ellipsized(_layout.get());
}

// Turns one Pango item into text runs, a background and a decoration line. `x` is its left edge in
// Pango's coordinates; _dx is added on output.
void PangoParagraph::addRuns(const StyledText& text, double scale, bool justified, PangoGlyphItem* item, int x,
                             double baseline) {
  PangoGlyphString* glyphs = item->glyphs;
  if (glyphs->num_glyphs == 0) return;
  const PangoItem* pangoItem = item->item;
  // The attributes split items where the style changes, so the style at the item's first byte
  // holds for all of it.
  const ResolvedTextStyle& style = text.styles[text.styleAt(pangoItem->offset)];
  PangoFont* font = pangoItem->analysis.font;
  PangoRectangle logical;
  pango_glyph_string_extents(glyphs, font, nullptr, &logical);
  // Logical extents are relative to the baseline with y growing downward: y = -12 px and height 15
  // px give ascent 12 and descent 3.
  const double ascent = -px(logical.y);
  const double descent = px(logical.y + logical.height);
  const std::string_view all(pango_layout_get_text(_layout.get()));
  const std::string_view itemText =
      all.substr(static_cast<std::size_t>(pangoItem->offset), static_cast<std::size_t>(pangoItem->length));
  // An ellipsis item stands for text it replaced, so that text must not become the run's text.
  const bool isEllipsis = (pangoItem->analysis.flags & PANGO_ANALYSIS_FLAG_IS_ELLIPSIS) != 0;

  // Pieces of the item, as byte offsets into it: one, or one per word when
  // justification widened the spaces between them.
  std::vector<int> pieceStarts{0};
  // A run drawn alone has spaces of natural width, which would shift the words after a stretched
  // one. Each word therefore gets its own origin, with the spaces after it in its piece: "ab cd
  // ef" starts pieces at 0, 3 and 6.
  if (justified && !isEllipsis) {
    bool afterSpace = false;
    for (const char* p = itemText.data(); p < itemText.data() + itemText.size(); p = g_utf8_next_char(p)) {
      const bool space = isBreakOrSpace(g_utf8_get_char(p));
      if (!space && afterSpace) pieceStarts.push_back(static_cast<int>(p - itemText.data()));
      afterSpace = space;
    }
  }
  struct Piece {
    int x = 0;
    int firstOffset = 0;  // the first glyph's own offset: letter spacing put before it
    int width = 0;
    bool seen = false;
  };
  std::vector<Piece> pieces(pieceStarts.size());
  int pen = x;
  for (int g = 0; g < glyphs->num_glyphs; ++g) {
    // Finds the last piece starting at or before the glyph's cluster: with starts 0, 3, 6, cluster
    // 4 belongs to the second piece.
    const auto it = std::upper_bound(pieceStarts.begin(), pieceStarts.end(), glyphs->log_clusters[g]);
    Piece& piece = pieces[static_cast<std::size_t>(it - pieceStarts.begin() - 1)];
    // Glyphs come from left to right, so the first one met marks the piece's left edge, also in
    // right-to-left text.
    if (!piece.seen) {
      piece.seen = true;
      piece.x = pen;
      piece.firstOffset = glyphs->glyphs[g].geometry.x_offset;
    }
    piece.width += glyphs->glyphs[g].geometry.width;
    pen += glyphs->glyphs[g].geometry.width;
  }

  const detail::ShapedFont shaped = shapedFontOf(style, scale);
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    if (!piece.seen) continue;
    std::string runText;
    if (isEllipsis) {
      // Pango falls back to three dots when the font has no ellipsis.
      runText = font != nullptr && pango_font_has_char(font, 0x2026) ? std::string(kEllipsis) : std::string("...");
    } else {
      const auto from = static_cast<std::size_t>(pieceStarts[p]);
      const std::size_t to =
          p + 1 < pieceStarts.size() ? static_cast<std::size_t>(pieceStarts[p + 1]) : itemText.size();
      std::string_view piecesText = itemText.substr(from, to - from);
      bool visible = false;
      for (const char* c = piecesText.data(); c < piecesText.data() + piecesText.size(); c = g_utf8_next_char(c)) {
        visible = visible || !isBreakOrSpace(g_utf8_get_char(c));
      }
      // Blank pieces give no run, but the background and decoration below span the whole item and
      // still show under them.
      if (!visible) continue;
      // The separator comes last in the text, so it is removed before the zero-width space. Left
      // in, it would break the run when drawn alone.
      for (const std::string_view tail : {kLineSeparator, kZeroWidthSpace}) {
        if (piecesText.ends_with(tail)) piecesText.remove_suffix(tail.size());
      }
      runText = piecesText;
    }
    // The origin includes the first glyph's offset; drawTextRun() subtracts the offset that glyph
    // gets when laid out alone, so the glyph lands in the same place.
    runs.push_back({.text = std::move(runText),
                    .fontFamily = shaped.family,
                    .fontWeight = shaped.weight,
                    .italic = shaped.italic,
                    .fontSize = shaped.size,
                    .letterSpacing = shaped.letterSpacing,
                    .color = style.color,
                    .origin = {px(piece.x + piece.firstOffset) + _dx, baseline},
                    .width = px(piece.width),
                    .ascent = ascent,
                    .descent = descent,
                    .foreground = style.foreground,
                    .shadows = style.shadows});
  }

  if (style.background && pen != x) {
    backgrounds.push_back({{px(x) + _dx, baseline - ascent, px(pen) - px(x), ascent + descent}, *style.background});
  }
  // The line's place and thickness come from font metrics, so an item without a font gets none.
  if (style.decoration == TextDecoration::none || pen == x || font == nullptr) return;
  const std::unique_ptr<PangoFontMetrics, MetricsUnref> metrics(
      pango_font_get_metrics(font, pangoItem->analysis.language));
  double thickness = px(pango_font_metrics_get_underline_thickness(metrics.get()));
  double y = baseline;
  switch (style.decoration) {
    case TextDecoration::underline:
      // Pango gives the position as a height above the baseline, negative when below it: -2 px
      // puts the underline's top at baseline + 2.
      y -= px(pango_font_metrics_get_underline_position(metrics.get()));
      break;
    case TextDecoration::overline:
      y -= ascent;
      break;
    case TextDecoration::lineThrough:
      thickness = px(pango_font_metrics_get_strikethrough_thickness(metrics.get()));
      y -= px(pango_font_metrics_get_strikethrough_position(metrics.get()));
      break;
    case TextDecoration::none:
      break;
  }
  // Keeps the stroke at one Pango unit or more when the font reports a thickness of zero.
  thickness = std::max(thickness, 1.0 / PANGO_SCALE);
  // `y` was the stroke's top edge so far, while the decoration is given by its centre: top 2 px
  // below the baseline and 1 px thick gives 2.5.
  y += thickness / 2;
  decorations.push_back(
      {.from = {px(x) + _dx, y}, .to = {px(pen) + _dx, y}, .thickness = thickness, .color = style.decorationColor});
}

}  // namespace

// Two caches with separate keys. Intrinsic widths depend on text and scale but not on maxWidth, so
// a paragraph asked for at a new width misses the first cache and can still hit the second.
struct PangoTextMeasurer::Caches {
  struct IntrinsicKey {
    std::vector<TextSegment> segments;
    double scale = 1;
    friend bool operator==(const IntrinsicKey&, const IntrinsicKey&) = default;
  };
  struct IntrinsicKeyHash {
    std::size_t operator()(const IntrinsicKey& key) const {
      return detail::hashSegments(key.segments) ^ (std::hash<double>{}(key.scale) << 1);
    }
  };
  Caches(const detail::PangoFontCollection& fonts, std::size_t size) : fonts(fonts), layouts(size), intrinsic(size) {}

  // Not owned here. The measurer declares its `_fonts` before `_caches`, so the collection pointer
  // is released after this struct.
  const detail::PangoFontCollection& fonts;
  detail::LruCache<TextLayoutRequest, std::shared_ptr<const TextLayout>, detail::TextLayoutRequestHash> layouts;
  detail::LruCache<IntrinsicKey, IntrinsicWidths, IntrinsicKeyHash> intrinsic;
};

PangoTextMeasurer::PangoTextMeasurer(std::shared_ptr<const FontCollection> fonts, std::size_t cacheSize)
    : _fonts(std::move(fonts)) {
  if (!_fonts) throw std::invalid_argument("PangoTextMeasurer needs a font collection");
  _caches = std::make_unique<Caches>(detail::pangoFonts(*_fonts), cacheSize);
}

// Defined here because unique_ptr needs the complete Caches type to delete it.
PangoTextMeasurer::~PangoTextMeasurer() = default;

std::shared_ptr<const TextLayout> PangoTextMeasurer::layout(const TextLayoutRequest& request) {
  if (std::shared_ptr<const TextLayout>* cached = _caches->layouts.find(request)) return *cached;

  PangoContext* context = _caches->fonts.measuringContext();
  StyledText text = StyledText::from(request.segments);
  // A scale that is zero, negative, infinite or NaN counts as 1.
  const double scale = std::isfinite(request.textScale) && request.textScale > 0 ? request.textScale : 1;
  const bool bounded = std::isfinite(request.maxWidth);
  // An infinite or NaN maxWidth means no limit, and a negative one counts as 0. A maxLines below 1
  // is raised to 1 next, so one line at least is kept.
  const int width = bounded ? pango_units_from_double(std::max(0.0, request.maxWidth)) : -1;
  const int maxLines = request.maxLines ? std::max(1, *request.maxLines) : INT_MAX;

  // Without soft wrapping, an ellipsis ends each line too wide on its own.
  LayoutShape shape{.align = request.align};
  // With neither wrapping nor an ellipsis the width stays unlimited, and build() reports lines
  // that are too long as overflow.
  if (request.softWrap || (request.ellipsis && bounded)) shape.width = width;
  shape.ellipsize = !request.softWrap && request.ellipsis && bounded;
  GObjectPtr<PangoLayout> layout = newLayout(context, text, scale, shape);

  // Holds the corrected scale, so textScale 0 and 1 share an entry. The widths must be taken
  // before `text` is shortened below, since they describe the full text.
  Caches::IntrinsicKey intrinsicKey{request.segments, scale};
  IntrinsicWidths intrinsic;
  if (const IntrinsicWidths* known = _caches->intrinsic.find(intrinsicKey)) {
    intrinsic = *known;
  } else if (!wrapsOrEllipsizes(layout.get())) {
    intrinsic = intrinsicWidthsOf(layout.get());
    _caches->intrinsic.put(std::move(intrinsicKey), intrinsic);
  } else {
    const GObjectPtr<PangoLayout> open = newLayout(context, text, scale, {});
    intrinsic = intrinsicWidthsOf(open.get());
    _caches->intrinsic.put(std::move(intrinsicKey), intrinsic);
  }

  int kept = pango_layout_get_line_count(layout.get());
  const bool cut = kept > maxLines;
  int endUtf16 = INT_MAX;
  if (cut && request.ellipsis) {
    // Pango counts lines per paragraph: lay the kept text out again as one,
    // cut at the break after the last kept line's start, "…" marking the cut.
    const PangoLayoutLine* last = pango_layout_get_line_readonly(layout.get(), maxLines - 1);
    std::size_t cutByte = static_cast<std::size_t>(last->start_index);
    while (cutByte < text.text.size() && paragraphBreakAt(text.text, cutByte) == 0) ++cutByte;
    // At a break, the text before it may fit on the line, so Pango would add no ellipsis and one
    // is appended. Without a break the text runs to its end and overflows maxLines, so Pango
    // ellipsizes it itself.
    const bool cutAtBreak = cutByte < text.text.size();
    // Computed from the original text, before the next line replaces it. It stays valid because
    // shortenedText() keeps UTF-16 lengths.
    endUtf16 = Utf16Index(text.text).utf16At(static_cast<int>(cutByte));
    text = shortenedText(text, cutByte, request.softWrap, cutAtBreak);
    shape.width = bounded ? width : -1;
    shape.ellipsize = true;
    // With soft wrapping the text is now one paragraph that may take maxLines lines; without it,
    // each paragraph is a single line.
    shape.height = request.softWrap ? -maxLines : -1;
    layout = newLayout(context, text, scale, shape);
    kept = std::min(pango_layout_get_line_count(layout.get()), maxLines);
  } else if (cut) {
    // The extra lines stay in the Pango layout and PangoParagraph leaves them out.
    kept = maxLines;
  }

  auto paragraph = std::make_shared<PangoParagraph>(_fonts, std::move(layout), kept, endUtf16);
  paragraph->build(text, scale, request);
  // Dropped lines are overflow even when the kept ones fit the width.
  paragraph->didOverflow = paragraph->didOverflow || cut;
  paragraph->minIntrinsicWidth = intrinsic.min;
  paragraph->maxIntrinsicWidth = intrinsic.max;
  std::shared_ptr<const TextLayout> result = std::move(paragraph);
  // The cache and the caller share one object, so it is handed out as const.
  _caches->layouts.put(request, result);
  return result;
}

}  // namespace tk
