#pragma once

#include <cstdint>
#include <functional>

namespace quorvel {

// Opens the folder action sheet of the sheets library (edit or delete a
// folder); the library provides it.
class FolderBottomsheetLauncher {
 public:
  struct Request {
    std::int64_t folderId = 0;
    // Sheets the folder holds: above 0, the sheet asks before deleting.
    int sheetCount = 0;
    // Runs after the sheet deleted the folder, never after a failed deletion.
    std::function<void()> onDeleted;
  };

  virtual ~FolderBottomsheetLauncher() = default;

  // Shows the sheet, scroll-controlled and modal, on the root navigator.
  virtual void show(Request request) = 0;
  // Closes the screen the sheet was opened from.
  virtual void closeCurrentScreen() = 0;
};

}  // namespace quorvel
