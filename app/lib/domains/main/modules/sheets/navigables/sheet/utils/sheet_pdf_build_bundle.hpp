#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "platform/pdf/html_pdf_converter.hpp"
#include "platform/pdf/pdf_block.hpp"
#include "platform/pdf/pdf_font_map.hpp"
#include "platform/pdf/pdf_writer.hpp"

namespace quorvel {

// Colours and fonts of an export; several follow the sheet's folder colour.
struct SheetPdfTheme {
  tk::Color pageColor = tk::Color(0xFFFBFAF8);
  tk::Color titleColor = tk::Color(0xFF161614);
  tk::Color softColor;
  tk::Color strongColor;
  tk::Color ruleColor = tk::Color(0xFFE5E1D2);
  tk::Color tableHeaderColor = tk::Color(0xFFEDE9DE);
  tk::Color tableBorderColor = tk::Color(0xFFC9C5B6);
  platform::pdf::PdfTextStyle extraBoldFont;  // chapter titles
  platform::pdf::PdfTextStyle boldFont;       // chapter badge
};

// What every chapter of one export shares.
struct SheetPdfBuildBundle {
  platform::pdf::HtmlPdfConverter converter;
  SheetPdfTheme theme;
  platform::pdf::PdfTagStyles tagStyles;
  std::vector<std::string> fontFallback;  // Manrope, then the colour emoji font
  std::string ruleColorCss = "#E5E1D2";
  double baseFontSize = 15;
  // The app's font files beside the system's (the handwriting face of level-3
  // headings is one); none: the system's fonts only.
  std::shared_ptr<const platform::pdf::PdfFontMap> fonts;

  static SheetPdfBuildBundle forFolder(FolderColor folder);
};

// A4, 14 pt margins, the page colour over the whole page.
platform::pdf::PdfPageFormat sheetPdfPageTheme(tk::Color pageColor);
// The blocks laid out on as many pages as they need, their text in `fonts`.
tl::expected<std::vector<std::uint8_t>, std::string> sheetPdfSaveWidgetsToBytes(
    const std::vector<platform::pdf::PdfBlock>& blocks, tk::Color pageColor,
    const platform::pdf::PdfFontMap* fonts = nullptr);

}  // namespace quorvel
