#pragma once

#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_pdf_chapter_slices.hpp"

namespace quorvel {

enum class SheetPdfExportChapterStatus { waiting, loading, ready, error };

// The progress of one slice during an export.
struct SheetPdfExportChapterState {
  SheetPdfChapterSlice slice;
  SheetPdfExportChapterStatus status = SheetPdfExportChapterStatus::waiting;
};

}  // namespace quorvel
