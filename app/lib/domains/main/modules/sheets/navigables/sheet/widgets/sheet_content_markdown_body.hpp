#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"
#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/stateless_widget.hpp"

namespace quorvel {

class SheetContentSheetImageUrlResolver;

// One prepared text segment of the read view, parsed with the read side's
// syntaxes and drawn in the sheet's look: numbered level-2 titles, section
// titles under a dash, quote and blockquote cards, spacers, code blocks,
// tables, lists with hand-drawn bullets, sized images and formulas.
class SheetContentMarkdownBody final : public tk::StatelessWidget {
 public:
  SheetContentMarkdownBody(std::string markdown, std::optional<FolderColor> folderColor,
                           std::shared_ptr<SheetContentSheetImageUrlResolver> resolver,
                           SheetMarkdownParserOptions extensionSet = sheetContentReadMarkdownExtensionSet())
      : _markdown(std::move(markdown)),
        _folderColor(folderColor),
        _resolver(std::move(resolver)),
        _extensionSet(extensionSet) {}
  tk::WidgetPtr build(tk::BuildContext& context) const override;

 private:
  std::string _markdown;
  std::optional<FolderColor> _folderColor;
  std::shared_ptr<SheetContentSheetImageUrlResolver> _resolver;
  SheetMarkdownParserOptions _extensionSet;
};

}  // namespace quorvel
