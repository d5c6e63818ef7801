#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "platform/pdf/pdf_block.hpp"

namespace platform::pdf {

// What a tag's style changes of the style around it; unset fields inherit.
struct PdfStyleOverride {
  std::optional<std::string> family;
  std::optional<std::vector<std::string>> fallback;
  std::optional<int> weight;
  std::optional<bool> italic;
  std::optional<double> size;
  std::optional<tk::Color> color;
  std::optional<tk::Color> background;
  void applyTo(PdfTextStyle& style) const;
};

// Per-tag styles of the converter; an unset slot keeps the converter's own
// default (bold 700, italic, headings 2em down to 0.67em).
struct PdfTagStyles {
  std::optional<PdfStyleOverride> base;  // every text
  std::optional<PdfStyleOverride> bold;
  std::optional<PdfStyleOverride> italic;
  std::array<std::optional<PdfStyleOverride>, 6> headings;
  std::optional<PdfStyleOverride> paragraph;
  std::optional<PdfStyleOverride> link;
  tk::Color bulletColor = tk::Color(0xFF373633);
};

// The narrow HTML our own mark-up writes, read with gumbo into blocks: p,
// h1–h6, ul/ol/li, blockquote, div, br, strong/b, em/i, u, del/s, code, a,
// span, sheet-spacer; inline CSS margin, padding-left, text-align,
// font-style, font-weight, font-size, font-family: monospace and color.
// Other tags give their text; img, latex, script and style give nothing.
class HtmlPdfConverter {
 public:
  tl::expected<std::vector<PdfBlock>, std::string> convert(std::string_view html,
                                                           const std::vector<std::string>& fontFallback,
                                                           const PdfTagStyles& tagStyles, double baseFontSize) const;
};

// The text of an HTML fragment, entities decoded, tags dropped.
std::string htmlTextContent(std::string_view html);

}  // namespace platform::pdf
