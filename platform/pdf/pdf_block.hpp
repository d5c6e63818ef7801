#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/painting/color.hpp"

namespace platform::pdf {

// Sizes are PDF points throughout.
enum class PdfAlign { start, center, end };

struct PdfInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  static PdfInsets all(double v) { return {v, v, v, v}; }
  static PdfInsets symmetric(double horizontal, double vertical) { return {horizontal, vertical, horizontal, vertical}; }
  friend bool operator==(const PdfInsets&, const PdfInsets&) = default;
};

// A font by fontconfig family and weight; `fallback` families are tried in
// order for characters the family lacks (emoji).
struct PdfTextStyle {
  std::string family = "Manrope";
  std::vector<std::string> fallback;
  int weight = 400;
  bool italic = false;
  double size = 15;
  tk::Color color = tk::Color(0xFF373633);
  std::optional<tk::Color> background;  // may be translucent
  bool underline = false;
  bool strikethrough = false;
  friend bool operator==(const PdfTextStyle&, const PdfTextStyle&) = default;
};

struct PdfSpan {
  std::string text;  // UTF-8; "\n" breaks the line
  PdfTextStyle style;
  friend bool operator==(const PdfSpan&, const PdfSpan&) = default;
};

struct PdfBlock;

struct PdfTableCell {
  std::vector<PdfBlock> content;
  std::optional<tk::Color> fill;
  PdfAlign align = PdfAlign::start;
  PdfInsets padding = PdfInsets::symmetric(10, 9);
};

struct PdfTableRow {
  std::vector<PdfTableCell> cells;
  bool header = false;
  bool repeat = false;  // drawn again atop every further page of the table
};

struct PdfTable {
  std::vector<PdfTableRow> rows;  // as many cells per row as columns
  tk::Color borderColor = tk::Color(0xFFC9C5B6);
  double outerBorder = 0.75;
  double innerBorder = 0.5;
};

// One element of a laid-out document, stacked top to bottom by PdfWriter.
// Text breaks between lines and tables between rows at page ends; an image
// taller than a page scales down; a filled box moves to the next page whole.
struct PdfBlock {
  enum class Kind { text, gap, bar, box, image, svg, table };
  Kind kind = Kind::gap;

  // text
  std::vector<PdfSpan> spans;
  PdfAlign align = PdfAlign::start;
  bool wrap = true;            // false: one line per "\n", never wrapped
  std::string marker;          // list bullet or number, hung in the indent
  tk::Color markerColor = tk::Color(0xFF373633);
  double indent = 0;           // left indent of the text (the marker sits in it)

  // gap, bar, box, image, svg
  double height = 0;           // gap and bar height; image box height
  double width = 0;            // image box width
  tk::Color color = tk::Color(0xFF000000);  // bar
  PdfInsets padding;           // box, svg (space above and below), image
  std::optional<tk::Color> fill;
  double radius = 0;
  double minHeight = 0;        // box, svg: the child is centred in it
  bool shrinkWrap = false;     // box as wide as its content
  std::vector<PdfBlock> children;

  std::vector<std::uint8_t> bytes;  // image: PNG, JPEG, WebP… or SVG
  std::string svg;                  // svg: drawn at the full width, its height from its aspect

  std::vector<PdfTableRow> rows;  // table
  tk::Color borderColor = tk::Color(0xFFC9C5B6);

  static PdfBlock text(std::vector<PdfSpan> spans, PdfAlign align = PdfAlign::start);
  static PdfBlock gap(double height);
  static PdfBlock bar(double height, tk::Color color);
  static PdfBlock box(std::vector<PdfBlock> children, PdfInsets padding = {});
  static PdfBlock image(std::vector<std::uint8_t> bytes, double width, double height);
  static PdfBlock svgImage(std::string svg, PdfInsets padding = {}, double minHeight = 0);
  static PdfBlock table(std::vector<PdfTableRow> rows, tk::Color borderColor);

  // Every text of the block and its children, for tests and logs.
  std::string plainText() const;
};

}  // namespace platform::pdf
