/*
 * Gathers the colours, fonts and tag styles that one PDF export shares, and writes finished blocks
 * to bytes. forFolder takes the folder colour's row and spreads it over the theme, which the
 * chapter badge reads, and the tag styles, which the HTML converter reads.
 * sheetPdfSaveWidgetsToBytes pairs the blocks with an A4 format in the given page colour.
 * forFolder leaves the bundle's fonts null, so the caller sets them when the app's font files are
 * needed.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_build_bundle.hpp"

#include <array>

namespace quorvel {

namespace sheet_pdf_build_bundle_detail {

// Opaque 0xFFRRGGBB values: soft fills the chapter badge, strong colours its text, accent colours
// level-3 headings.
struct FolderPdfColors {
  std::uint32_t soft;
  std::uint32_t strong;
  std::uint32_t accent;
};

// lavanda, cucumber, mimosa, evian, pinky, mandarin.
constexpr std::array<FolderPdfColors, 6> kFolderPdfColors{{
    {0xFFDDCEFF, 0xFF371584, 0xFF9C7EE0},
    {0xFFABF5BC, 0xFF0C561D, 0xFF6ACF82},
    {0xFFFFE796, 0xFF5D4805, 0xFFDFBC4A},
    {0xFFCBD8FF, 0xFF072A60, 0xFF81A5DC},
    {0xFFFED3FF, 0xFF59065A, 0xFFE58EE6},
    {0xFFFFC092, 0xFF5C2A06, 0xFFFFA360},
}};

}  // namespace sheet_pdf_build_bundle_detail

SheetPdfBuildBundle SheetPdfBuildBundle::forFolder(FolderColor folder) {
  using platform::pdf::PdfStyleOverride;
  // The enum's value is the row number and operator[] checks no bounds, so the rows must stand in
  // FolderColor's order and a new folder colour needs its own row.
  const auto colors = sheet_pdf_build_bundle_detail::kFolderPdfColors[static_cast<std::size_t>(folder)];
  const tk::Color body(0xFF373633);
  SheetPdfBuildBundle bundle;
  // The shipped colour emoji font; fontconfig skips it when it is missing.
  bundle.fontFallback = {"Manrope", "Noto Color Emoji"};
  bundle.theme.softColor = tk::Color(colors.soft);
  bundle.theme.strongColor = tk::Color(colors.strong);
  bundle.theme.extraBoldFont.family = "Manrope";
  bundle.theme.extraBoldFont.weight = 800;
  bundle.theme.boldFont.family = "Manrope";
  bundle.theme.boldFont.weight = 700;
  auto& tags = bundle.tagStyles;
  tags.base = PdfStyleOverride{.color = body};
  tags.bold = PdfStyleOverride{.family = "Manrope", .fallback = std::vector<std::string>{"Noto Color Emoji"},
                               .color = body, .background = tk::Color(strongHighlightBackground(folder))};
  const PdfStyleOverride manropeBold{.family = "Manrope", .weight = 700, .size = 22, .color = body};
  tags.headings[0] = manropeBold;
  tags.headings[1] = manropeBold;
  // The handwriting face by the family its file carries (the export's font
  // map adds the file as it is, not under the screen's manifest name).
  tags.headings[2] = PdfStyleOverride{.family = "Fuzzy Bubbles", .weight = 700, .size = 20, .color = tk::Color(colors.accent)};
  tags.headings[3] = PdfStyleOverride{.family = "Manrope", .weight = 700, .size = 16, .color = body};
  tags.paragraph = PdfStyleOverride{.family = "Manrope", .weight = 400, .size = 15, .color = body};
  tags.bulletColor = tk::Color(0xFFB4B1A5);
  return bundle;
}

platform::pdf::PdfPageFormat sheetPdfPageTheme(tk::Color pageColor) {
  platform::pdf::PdfPageFormat format;
  // A4 in points: 210 mm / 25.4 * 72 = 595.2756 and 297 mm / 25.4 * 72 = 841.8898. With 14 pt on
  // both sides, 567.28 pt stay for content, which the HTML builder holds as kContentWidth, so
  // width or margin may only change together with it.
  format.width = 595.2756;
  format.height = 841.8898;
  format.margin = 14;
  format.background = pageColor;
  return format;
}

tl::expected<std::vector<std::uint8_t>, std::string> sheetPdfSaveWidgetsToBytes(
    const std::vector<platform::pdf::PdfBlock>& blocks, tk::Color pageColor, const platform::pdf::PdfFontMap* fonts) {
  return platform::pdf::writePdf(blocks, sheetPdfPageTheme(pageColor), fonts);
}

}  // namespace quorvel
