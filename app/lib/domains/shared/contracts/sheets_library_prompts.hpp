#pragma once

#include "toolkit/async/future.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

class ReviewSheet;

// The sheets library's prompts after a generation or a creation.
class SheetsLibraryPrompts {
 public:
  virtual ~SheetsLibraryPrompts() = default;
  // Counts one more generated sheet and, every third one, may ask for a
  // store review.
  virtual void openReviewPopUpIfNeeded(tk::BuildContext& context) = 0;
  // Consumes the sheets manager's assign-folder-after-creation request; when
  // it was set, waits 1500 ms and offers the folder picker. Completes after
  // the user's choice, at once when nothing was requested.
  virtual tk::Future<void> promptSheetFolderAssignmentIfNeeded(tk::BuildContext& context, ReviewSheet sheet) = 0;
};

}  // namespace quorvel
