#pragma once

#include <functional>

#include "toolkit/ui/widget.hpp"

namespace quorvel {

// The PDF export view of the selected sheet, shown by the sheet screen in
// place of its content; its back control runs `onBack`.
class SheetPdfExportBuilder {
 public:
  virtual ~SheetPdfExportBuilder() = default;
  [[nodiscard]] virtual tk::WidgetPtr sheetPdfExport(std::function<void()> onBack) = 0;
};

}  // namespace quorvel
