#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "toolkit/editor/component_builder.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/ui/key.hpp"

namespace quorvel {

// What the editor's builders take from the screen.
struct SheetContentEditionComponentBuildersOptions {
  FolderColor folderColor = FolderColor::lavanda;
  // Keys of the level-2 headings, by node id (to scroll to a chapter).
  std::shared_ptr<const std::map<std::string, tk::GlobalKey<>>> chapterKeys;
  // The number of each chapter by node id, kept up to date after every edit
  // (without it a title counts the chapters before it).
  std::shared_ptr<const std::map<std::string, int>> chapterNumbers;
  // Keys of the text blocks, by node id (to scroll the block being styled).
  std::shared_ptr<const std::map<std::string, tk::GlobalKey<>>> sectionKeys;
  std::optional<std::string> highlightedSectionNodeId;
  // A long press on a block (section styling).
  std::function<void(const std::string& nodeId)> onLongPressSection;
  // Builds the quote and table blocks; none: they show read-only.
  std::function<tk::WidgetPtr(const std::string& nodeId, const std::string& body, const std::string& author)>
      quoteComponent;
  std::function<tk::WidgetPtr(const std::string& nodeId, const std::vector<std::vector<std::string>>& rows)>
      tableComponent;
  // Builds the image blocks; none: the editor's standard image.
  std::function<tk::WidgetPtr(const std::string& nodeId, const std::string& imageUrl,
                              const tk::editor::ImageNode::Size& expectedSize)>
      imageComponent;
};

// The editor's builders in the order it asks them: horizontal rule,
// blockquote, quote, table, heading 2, heading 3, image, list item, paragraph,
// each wrapped for section styling. Text holding mathematics shows typeset,
// with no caret.
tk::editor::ComponentBuilders sheetContentEditionComponentBuilders(SheetContentEditionComponentBuildersOptions options);

// The component itself, or the typeset text (ignoring pointers) when the
// text holds mathematics.
tk::WidgetPtr sheetContentEditionWrapReadOnlyTextComponent(tk::WidgetPtr component, const std::string& text,
                                                           bool containsMath, const tk::TextStyle& style);

}  // namespace quorvel
