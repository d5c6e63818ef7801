#pragma once

#include <string>
#include <vector>

#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// The sheet listing the folders a sheet may move to; a tap pops it with the
// chosen folder as its result.
class SheetBottomSheetFolderPicker final : public tk::StatelessWidget {
 public:
  static constexpr double kMaxListHeightFactor = 0.45;
  SheetBottomSheetFolderPicker(std::vector<ReviewSheetFolder> folders, std::string titleKey)
      : _folders(std::move(folders)), _titleKey(std::move(titleKey)) {}
  const std::vector<ReviewSheetFolder>& folders() const noexcept { return _folders; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::vector<ReviewSheetFolder> _folders;
  std::string _titleKey;
};

}  // namespace quorvel
