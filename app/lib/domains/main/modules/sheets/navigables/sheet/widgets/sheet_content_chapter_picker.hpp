#pragma once

#include <functional>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"
#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

// Opens the chapter picker over the root navigator, 15 % of the screen below
// its top; choosing chapter i closes it, then calls `onChosen(i)`. Completes
// when the picker has closed.
tk::Future<void> showSheetContentChapterPickerBottomSheet(tk::BuildContext& context,
                                                          std::vector<SheetContentChapter> chapters,
                                                          FolderColor folderColor,
                                                          std::function<void(std::size_t)> onChosen);

// The picker's content in the floating sheet frame: one row per chapter with
// its badge and title, in a list at most 55 % of the screen high.
class SheetContentChapterPickerBottomSheet final : public tk::StatelessWidget {
 public:
  SheetContentChapterPickerBottomSheet(std::vector<SheetContentChapter> chapters, FolderColor folderColor,
                                       std::function<void(std::size_t)> onChosen)
      : _chapters(std::move(chapters)), _folderColor(folderColor), _onChosen(std::move(onChosen)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::vector<SheetContentChapter> _chapters;
  FolderColor _folderColor;
  std::function<void(std::size_t)> _onChosen;
};

// One chapter of the picker: its badge at scale 0.9 and its title.
class SheetContentChapterPickerItem final : public tk::StatelessWidget {
 public:
  SheetContentChapterPickerItem(int number, std::string title, FolderColor folderColor, std::function<void()> onTap)
      : _number(number), _title(std::move(title)), _folderColor(folderColor), _onTap(std::move(onTap)) {}
  int number() const noexcept { return _number; }
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  int _number;
  std::string _title;
  FolderColor _folderColor;
  std::function<void()> _onTap;
};

}  // namespace quorvel
