#pragma once

#include <functional>
#include <memory>

#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// Where the options sheet was opened from.
enum class SheetBottomSheetOrigin { sheetHeader };

struct SheetBottomSheetOptions {
  // The sheet as it was when the options sheet opened: rows and cards read it.
  ReviewSheet sheet;
  SheetBottomSheetOrigin origin = SheetBottomSheetOrigin::sheetHeader;
  tk::VoidCallback onClose;    // leaves the sheet screen
  tk::VoidCallback onOpenPdf;  // shows the sheet screen's PDF export
};

// The options sheet of one sheet: send, export, edit title or content, move
// to another folder, delete, and where the sheet comes from. Every action
// that leads elsewhere closes it first; the move and delete flows go on after.
class SheetBottomSheet final : public tk::StatefulWidget {
 public:
  static constexpr const char* kTitleEditionLocation = "/sheets/sheetTitleEdition";
  static constexpr const char* kContentEditionLocation = "/sheets/sheetContentEdition";
  static constexpr double kMaxWidth = 674;

  explicit SheetBottomSheet(SheetBottomSheetOptions options) : _options(std::move(options)) {}
  const SheetBottomSheetOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

  // Shows the options sheet in a modal bottom sheet; completes when it closed.
  static tk::Future<void> show(tk::BuildContext& context, SheetBottomSheetOptions options);

 private:
  SheetBottomSheetOptions _options;
};

}  // namespace quorvel
