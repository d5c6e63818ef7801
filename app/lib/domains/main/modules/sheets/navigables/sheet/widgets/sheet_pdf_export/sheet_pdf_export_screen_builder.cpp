/*
 * Builds the export widget for the sheet that is selected at the moment of the call, and hands the
 * back callback on to it.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export_screen_builder.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export/sheet_pdf_export.hpp"
#include "app/lib/domains/shared/managers/review_sheets_manager.hpp"

namespace quorvel {

tk::WidgetPtr SheetPdfExportScreenBuilder::sheetPdfExport(std::function<void()> onBack) {
  return SheetPdfExport(_sheets.selectedSheet(), std::move(onBack));
}

}  // namespace quorvel
