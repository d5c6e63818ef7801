/*
 * Turns chapter progress into translated text, holding no state of its own. One function names a
 * slice by its kind; the other gathers those names for the failed states and picks the wording by
 * how many there are.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_chapter_labels.hpp"

namespace quorvel {

std::string sheetPdfExportChapterLabel(const SheetPdfExportChapterState& state, const SheetPdfTranslate& translate) {
  switch (state.slice.kind) {
    case SheetPdfChapterSliceKind::preamble: return translate("sheet_pdf_export_chapter_preamble", {});
    case SheetPdfChapterSliceKind::fullDocument: return translate("sheet_pdf_export_chapter_document", {});
    case SheetPdfChapterSliceKind::chapter:
      return translate("sheet_pdf_export_chapter_loading", {{"n", std::to_string(state.slice.chapterIndex.value_or(0))}});
  }
  // Reached only by a kind outside the cases above.
  return {};
}

std::string sheetPdfExportChapterErrorMessage(const std::vector<SheetPdfExportChapterState>& states,
                                              const SheetPdfTranslate& translate) {
  std::vector<std::string> labels;
  for (const auto& state : states) {
    if (state.status == SheetPdfExportChapterStatus::error) labels.push_back(sheetPdfExportChapterLabel(state, translate));
  }
  if (labels.empty()) return {};
  if (labels.size() == 1) return translate("sheet_pdf_export_chapter_error_one", {{"name", labels.front()}});
  // Names keep the chapters' order: failures A and C out of A, B, C give "A, C", with no comma
  // before the first.
  std::string list;
  for (const auto& label : labels) list += (list.empty() ? "" : ", ") + label;
  return translate("sheet_pdf_export_chapter_error_many", {{"list", list}});
}

}  // namespace quorvel
