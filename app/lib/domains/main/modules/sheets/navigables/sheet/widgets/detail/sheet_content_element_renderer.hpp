#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_markdown_styles.hpp"
#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/ui/widget.hpp"

namespace tk {
class BuildContext;
}  // namespace tk

namespace quorvel {

class SheetContentSheetImageUrlResolver;

namespace sheet_content_render {

// Block spacing the render tree shows: 16 above and 32 below a table, 32
// below a blockquote card, 32 below a paragraph (none for one holding only
// an image), 14 below each list item.
inline constexpr double kTableSpaceAbove = 16;
inline constexpr double kTableSpaceBelow = 32;
inline constexpr double kBlockquoteSpaceBelow = 32;
inline constexpr double kParagraphSpaceBelow = 32;
inline constexpr double kListItemSpaceBelow = 14;
inline constexpr double kListIndent = 22;
inline constexpr double kBulletGap = 8;

struct RenderSettings {
  SheetContentReadMarkdownStyleSheet styles;
  std::optional<FolderColor> folderColor;
  std::shared_ptr<SheetContentSheetImageUrlResolver> resolver;
  SheetMarkdownParserOptions parserOptions;
  // The small view of titles, cells and blockquotes: no space around blocks,
  // formulas fixed to the text style, headings drawn plainly.
  bool small = false;
};

// Draws the element trees of one body. Holds the running number of the
// `h2` titles it has drawn, so one renderer serves one body.
class ElementRenderer {
 public:
  ElementRenderer(tk::BuildContext& context, RenderSettings settings);

  // The body's blocks, spaced; an empty box when there is none, the child
  // alone when there is one, else a column.
  tk::WidgetPtr body(const std::vector<SheetMarkdownElement>& blocks);
  // One top-level element of a body drawn alone, `h2sBefore` level-2 titles
  // having come before it; null when it draws nothing.
  tk::WidgetPtr element(const SheetMarkdownElement& e, int h2sBefore);

 private:
  tk::WidgetList blocks(const std::vector<SheetMarkdownElement>& elements);
  tk::WidgetPtr block(const SheetMarkdownElement& e);
  tk::WidgetPtr paragraph(const SheetMarkdownElement& e);
  tk::WidgetPtr heading(const SheetMarkdownElement& e, int level);
  tk::WidgetPtr list(const SheetMarkdownElement& e);
  tk::WidgetPtr listItemContent(const SheetMarkdownElement& item);
  tk::WidgetPtr inlineFlow(const std::vector<SheetMarkdownElement>& children, const tk::TextStyle& style,
                           std::optional<std::string_view> align);

  tk::BuildContext& _context;
  RenderSettings _settings;
  int _h2Count = 0;
};

}  // namespace sheet_content_render
}  // namespace quorvel
