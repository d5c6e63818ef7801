#pragma once

#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// One folder of the folder picker: its badge in the folder's colours and its name.
class SheetBottomSheetFolderPickerRow final : public tk::StatelessWidget {
 public:
  SheetBottomSheetFolderPickerRow(ReviewSheetFolder folder, tk::VoidCallback onTap)
      : _folder(std::move(folder)), _onTap(std::move(onTap)) {}
  const ReviewSheetFolder& folder() const noexcept { return _folder; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;
  std::string describe() const override { return _folder.name(); }

 private:
  ReviewSheetFolder _folder;
  tk::VoidCallback _onTap;
};

}  // namespace quorvel
