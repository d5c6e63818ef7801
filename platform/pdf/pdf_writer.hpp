#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "platform/pdf/pdf_block.hpp"
#include "platform/pdf/pdf_font_map.hpp"

namespace platform::pdf {

// A page: size, margins and the colour that fills it whole, margins included.
struct PdfPageFormat {
  double width = 595.2756;
  double height = 841.8898;
  double margin = 14;
  tk::Color background = tk::Color(0xFFFFFFFF);
  double contentWidth() const { return width - 2 * margin; }
  double contentHeight() const { return height - 2 * margin; }
};

// Lays blocks out top to bottom on as many pages as they need (at least one)
// and returns the PDF. cairo draws, pango shapes the text with `fonts` (none:
// the system's fonts only).
tl::expected<std::vector<std::uint8_t>, std::string> writePdf(const std::vector<PdfBlock>& blocks,
                                                              const PdfPageFormat& format,
                                                              const PdfFontMap* fonts = nullptr);

}  // namespace platform::pdf
