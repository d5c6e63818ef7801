#pragma once

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Shimmers in the mini player card's place while the sheet's podcast loads.
class MiniPlayerCardPlaceholder final : public tk::StatelessWidget {
 public:
  explicit MiniPlayerCardPlaceholder(FolderColor folderColor) : _folderColor(folderColor) {}
  FolderColor folderColor() const noexcept { return _folderColor; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  FolderColor _folderColor;
};

}  // namespace quorvel
