#pragma once

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// A numbered chapter title: the badge, 8 of space, the title view.
class SheetContentGrandTitle final : public tk::StatelessWidget {
 public:
  SheetContentGrandTitle(int number, FolderColor folderColor, tk::WidgetPtr child)
      : _number(number), _folderColor(folderColor), _child(std::move(child)) {}
  int number() const noexcept { return _number; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  int _number;
  FolderColor _folderColor;
  tk::WidgetPtr _child;
};

}  // namespace quorvel
