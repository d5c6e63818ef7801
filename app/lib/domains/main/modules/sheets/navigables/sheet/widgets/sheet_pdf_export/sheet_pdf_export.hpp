#pragma once

#include <functional>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

// The PDF export of a sheet, shown by the sheet screen in place of its
// content: chapters laid out one by one and previewed as they come, merged
// into one document, then printed, shared or saved. Its platform services
// come from a provided `SheetPdfExportServices`, the sheets and folders from
// their managers. `onClose` runs on the back control and after a save.
class SheetPdfExport final : public tk::StatefulWidget {
 public:
  SheetPdfExport(ReviewSheet sheet, std::function<void()> onClose)
      : _sheet(std::move(sheet)), _onClose(std::move(onClose)) {}
  std::shared_ptr<tk::StateBase> createState() const override;

  const ReviewSheet& sheet() const { return _sheet; }
  const std::function<void()>& onClose() const { return _onClose; }

  // The folder's colour, lavanda when none matches.
  static FolderColor folderColorForSheet(const ReviewSheet& sheet, const std::vector<ReviewSheetFolder>& folders);
  // The preview's background by folder colour.
  static tk::Color previewBackground(FolderColor color);

 private:
  ReviewSheet _sheet;
  std::function<void()> _onClose;
};

}  // namespace quorvel
