#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_build_bundle.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_slices.hpp"
#include "platform/pdf/pdf_block.hpp"

namespace quorvel {

class SheetPdfLatexCache;

// What a slice's images come from: bytes by normalised storage path or web
// address (fetched before the slice is laid out), and the formula cache of
// its first pass (none: formulas as italic readable text).
struct SheetPdfImageSource {
  std::map<std::string, std::vector<std::uint8_t>> bytesByPath;
  SheetPdfLatexCache* latex = nullptr;
};

// The formula pass of an HTML text: the cache's, else readable text.
std::string sheetPdfProcessLatexForPdf(std::string_view html, SheetPdfLatexCache* cache);

using SheetPdfBlocks = std::vector<platform::pdf::PdfBlock>;

// The mark-up chain: Markdown to the narrow HTML the converter reads.
std::string sheetPdfSanitizeMarkdownForExport(std::string_view markdown);
// Serialises the parsed element trees: raw HTML of the content is text, so
// content cannot forge formula elements, formula sources or block markers.
std::string sheetMarkdownToHtmlForPdf(std::string_view markdown);
// Formula elements out; a quote becomes a block quote with its author
// right-aligned below it.
std::string sheetPdfStripUnsupportedHtmlTags(std::string_view html);
std::string sheetPdfPostProcessHtml(std::string_view html);
// Every formula element as italic readable text (no formula images).
std::string latexNodesToMonospaceHtmlForPdf(std::string_view html);

// Code blocks: text and line blocks at a size that fits the longest line.
std::string sheetPdfCodeBlockText(std::string_view preHtml);
double sheetPdfCodeBlockFontSize(std::string_view codeText, double fontSize);
SheetPdfBlocks buildPdfCodeBlock(std::string_view preHtml, tk::Color color, const std::vector<std::string>& fallback,
                                 double fontSize);

// Chunks around each match of the `img` tag or `pre` block patterns.
std::vector<std::string> sheetPdfSplitHtmlByImgTags(std::string_view html);
std::vector<std::string> sheetPdfSplitHtmlByPreBlocks(std::string_view html);
// One image block, or none when the tag leads to no usable bytes.
std::optional<platform::pdf::PdfBlock> buildPdfImageFromHtmlTag(std::string_view tag, const SheetPdfImageSource& images,
                                                                double contentWidthPt = 567.28);

// The hand-drawn dash at the full width.
platform::pdf::PdfBlock buildPdfHandDrawnDash(std::string_view colorCss, double spaceBelow, double spaceAbove,
                                              double minHeight = 0);

// A table segment: header row shaded and repeated, equal columns.
struct SheetPdfTableCellInput {
  std::string markdown;
  platform::pdf::PdfAlign align = platform::pdf::PdfAlign::start;
};
tl::expected<platform::pdf::PdfBlock, std::string> buildSheetPdfTable(
    const std::vector<std::vector<SheetPdfTableCellInput>>& rows, const SheetPdfBuildBundle& bundle,
    const SheetPdfImageSource& images);

tl::expected<SheetPdfBlocks, std::string> convertSheetHtmlSinglePass(std::string_view html,
                                                                     const SheetPdfBuildBundle& bundle,
                                                                     const platform::pdf::PdfTagStyles& tagStyles,
                                                                     double fontSize, const SheetPdfImageSource& images,
                                                                     double contentWidthPt = 567.28);
tl::expected<SheetPdfBlocks, std::string> convertMarkdownBlockToPdfWidgets(std::string_view markdown,
                                                                           const SheetPdfBuildBundle& bundle,
                                                                           const SheetPdfImageSource& images);
tl::expected<SheetPdfBlocks, std::string> buildSheetPdfWidgetsForChapterSlice(const SheetPdfChapterSlice& slice,
                                                                              const SheetPdfBuildBundle& bundle,
                                                                              const SheetPdfImageSource& images);

}  // namespace quorvel
