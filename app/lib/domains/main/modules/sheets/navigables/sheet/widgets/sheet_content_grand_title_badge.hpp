#pragma once

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// "Chap. " and the chapter number with the arrow icon, on a rounded label in
// the folder's badge colours; every size scales with `scale`.
class SheetContentGrandTitleBadge final : public tk::StatelessWidget {
 public:
  SheetContentGrandTitleBadge(int number, FolderColor folderColor, double scale = 1)
      : _number(number), _folderColor(folderColor), _scale(scale) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

  static tk::Color backgroundColor(FolderColor folderColor);
  static tk::Color foregroundColor(FolderColor folderColor);

 private:
  int _number;
  FolderColor _folderColor;
  double _scale;
};

}  // namespace quorvel
