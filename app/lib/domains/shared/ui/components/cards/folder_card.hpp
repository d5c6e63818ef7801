#pragma once

#include "app/lib/domains/shared/models/review_sheet_folder.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

struct FolderCardOptions {
  ReviewSheetFolder folder;
  bool isHorizontal = false;  // false: the vertical tile of the folders grid
};

// The tile of one folder: colour, icon, name, sheet count and acquired share.
// A tap selects the folder and opens it ("/sheets/folder"); a long press
// selects it and opens its edit sheet. Rebuilt when the folders or the sheets
// manager notifies.
class FolderCard final : public tk::StatelessWidget {
 public:
  static constexpr const char* kFolderLocation = "/sheets/folder";
  static constexpr double kTileHeight = 145;
  static constexpr double kBannerHeight = 117;
  static constexpr double kBannerTopLight = 26;
  static constexpr double kBannerTopDark = 31;

  explicit FolderCard(FolderCardOptions options) : _options(std::move(options)) {}
  const FolderCardOptions& options() const noexcept { return _options; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  FolderCardOptions _options;
};

}  // namespace quorvel
