/*
 * Builds blocks of each kind and reads their text back. A factory sets the kind and the fields it
 * takes as arguments; the rest keep their defaults, so options such as fill or wrap are set on the
 * returned block. Vectors and strings are moved in, not copied.
 */
#include "platform/pdf/pdf_block.hpp"

#include <utility>

namespace platform::pdf {

PdfBlock PdfBlock::text(std::vector<PdfSpan> spans, PdfAlign align) {
  PdfBlock b;
  b.kind = Kind::text;
  b.spans = std::move(spans);
  b.align = align;
  return b;
}

PdfBlock PdfBlock::gap(double height) {
  PdfBlock b;
  b.kind = Kind::gap;
  b.height = height;
  return b;
}

PdfBlock PdfBlock::bar(double height, tk::Color color) {
  PdfBlock b;
  b.kind = Kind::bar;
  b.height = height;
  b.color = color;
  return b;
}

PdfBlock PdfBlock::box(std::vector<PdfBlock> children, PdfInsets padding) {
  PdfBlock b;
  b.kind = Kind::box;
  b.children = std::move(children);
  b.padding = padding;
  return b;
}

PdfBlock PdfBlock::image(std::vector<std::uint8_t> bytes, double width, double height) {
  PdfBlock b;
  b.kind = Kind::image;
  b.bytes = std::move(bytes);
  b.width = width;
  b.height = height;
  return b;
}

PdfBlock PdfBlock::svgImage(std::string svg, PdfInsets padding, double minHeight) {
  PdfBlock b;
  b.kind = Kind::svg;
  b.svg = std::move(svg);
  b.padding = padding;
  b.minHeight = minHeight;
  return b;
}

PdfBlock PdfBlock::table(std::vector<PdfTableRow> rows, tk::Color borderColor) {
  PdfBlock b;
  b.kind = Kind::table;
  b.rows = std::move(rows);
  b.borderColor = borderColor;
  return b;
}

// Ignores the kind and walks spans, children and table cells in that order, recursing into nested
// blocks. Nothing separates the pieces: cells "a" and "b" give "ab". List markers and SVG source
// are not included.
std::string PdfBlock::plainText() const {
  std::string out;
  for (const auto& span : spans) out += span.text;
  for (const auto& child : children) out += child.plainText();
  for (const auto& row : rows) {
    for (const auto& cell : row.cells) {
      for (const auto& block : cell.content) out += block.plainText();
    }
  }
  return out;
}

}  // namespace platform::pdf
