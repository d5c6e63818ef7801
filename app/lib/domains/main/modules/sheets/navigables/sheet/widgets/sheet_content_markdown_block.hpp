#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

class SheetContentSheetImageUrlResolver;

// One Markdown block of a sheet (its introduction or a chapter's body): cut
// at rule lines and pipe tables, each text piece prepared for reading and
// drawn as a body; a block of one text piece is that body alone.
class SheetContentMarkdownBlock final : public tk::StatelessWidget {
 public:
  SheetContentMarkdownBlock(std::string content, std::optional<FolderColor> folderColor,
                            std::shared_ptr<SheetContentSheetImageUrlResolver> resolver)
      : _content(std::move(content)), _folderColor(folderColor), _resolver(std::move(resolver)) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _content;
  std::optional<FolderColor> _folderColor;
  std::shared_ptr<SheetContentSheetImageUrlResolver> _resolver;
};

}  // namespace quorvel
