#pragma once

#include "app/lib/domains/shared/contracts/sheet_pdf_export_builder.hpp"

namespace quorvel {

class ReviewSheetsManager;

// Serves the sheet screen's contract: the export of the selected sheet.
class SheetPdfExportScreenBuilder final : public SheetPdfExportBuilder {
 public:
  explicit SheetPdfExportScreenBuilder(ReviewSheetsManager& sheets) : _sheets(sheets) {}
  tk::WidgetPtr sheetPdfExport(std::function<void()> onBack) override;

 private:
  ReviewSheetsManager& _sheets;
};

}  // namespace quorvel
