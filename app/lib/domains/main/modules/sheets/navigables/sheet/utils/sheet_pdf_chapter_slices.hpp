#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"

namespace quorvel {

enum class SheetPdfChapterSliceKind { preamble, chapter, fullDocument };

// One unit of the PDF export, laid out as a document of its own.
struct SheetPdfChapterSlice {
  SheetPdfChapterSliceKind kind = SheetPdfChapterSliceKind::fullDocument;
  std::string markdown;  // what images and formulas are prepared from
  bool isFirst = false;
  std::optional<std::string> text;  // preamble and full document
  std::optional<int> chapterIndex;  // chapters, from 1
  std::optional<std::string> title;
  std::optional<std::string> body;
  friend bool operator==(const SheetPdfChapterSlice&, const SheetPdfChapterSlice&) = default;
};

// The introduction (when not empty), then one slice per chapter; a content
// with neither gives one slice of the whole, untrimmed content, and a blank
// one none.
std::vector<SheetPdfChapterSlice> sheetPdfChapterSlicesFromParsed(const SheetContentParsedChapters& parsed,
                                                                  std::string_view content);

}  // namespace quorvel
