/*
 * Cuts parsed chapters into the slices a PDF export lays out one by one: the introduction, then
 * the chapters, or the whole content when there is neither.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_slices.hpp"

namespace quorvel {

std::vector<SheetPdfChapterSlice> sheetPdfChapterSlicesFromParsed(const SheetContentParsedChapters& parsed,
                                                                  std::string_view content) {
  std::vector<SheetPdfChapterSlice> slices;
  if (!parsed.introduction.empty()) {
    slices.push_back(SheetPdfChapterSlice{SheetPdfChapterSliceKind::preamble, parsed.introduction, true,
                                          parsed.introduction, std::nullopt, std::nullopt, std::nullopt});
  }
  // Counts chapters only: an introduction and two chapters give preamble, 1, 2, and just the
  // preamble has isFirst set.
  int index = 1;
  for (const auto& chapter : parsed.chapters) {
    const bool first = slices.empty();
    // markdown joins title and body so that a formula in either is found, while the layout reads
    // the two apart.
    slices.push_back(SheetPdfChapterSlice{SheetPdfChapterSliceKind::chapter, chapter.title + "\n" + chapter.body, first,
                                          std::nullopt, index++, chapter.title, chapter.body});
  }
  if (slices.empty() && content.find_first_not_of(" \t\r\n\f\v") != std::string_view::npos) {
    slices.push_back(SheetPdfChapterSlice{SheetPdfChapterSliceKind::fullDocument, std::string(content), true,
                                          std::string(content), std::nullopt, std::nullopt, std::nullopt});
  }
  return slices;
}

}  // namespace quorvel
