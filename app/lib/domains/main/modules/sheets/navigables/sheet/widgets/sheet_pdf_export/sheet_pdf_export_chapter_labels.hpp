#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_chapter_state.hpp"
#include "toolkit/l10n/localizations.hpp"

namespace quorvel {

// A translation of a key with named arguments (tk::tr in a view).
using SheetPdfTranslate = std::function<std::string(std::string_view key, const tk::Localizations::NamedArgs& args)>;

// "Introduction", "Document" or "Chapter n" as the slice's kind says.
std::string sheetPdfExportChapterLabel(const SheetPdfExportChapterState& state, const SheetPdfTranslate& translate);
// The failed chapters named in one line; empty when none failed.
std::string sheetPdfExportChapterErrorMessage(const std::vector<SheetPdfExportChapterState>& states,
                                              const SheetPdfTranslate& translate);

}  // namespace quorvel
