#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/widget.hpp"

namespace quorvel {

class SheetContentSheetImageUrlResolver;

// A Markdown block (an introduction or a chapter's body) as the items of a
// lazily built list: the block is cut and parsed once, and each item (a rule,
// a table, or one top-level element of a text piece) is drawn only when the
// list reaches it. Items look as in `SheetContentMarkdownBlock`: same spacing,
// level-2 titles numbered within their text piece.
class SheetContentMarkdownBlockItems {
 public:
  SheetContentMarkdownBlockItems(std::string_view content, std::optional<FolderColor> folderColor,
                                 std::shared_ptr<SheetContentSheetImageUrlResolver> resolver);

  int count() const noexcept;
  // A widget drawing item `index` (0 ≤ index < count()) when it is built.
  tk::WidgetPtr item(int index) const;

  struct Parsed;

 private:
  std::shared_ptr<const Parsed> _parsed;
};

}  // namespace quorvel
