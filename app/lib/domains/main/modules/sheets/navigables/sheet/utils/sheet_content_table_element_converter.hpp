#pragma once

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"
#include "toolkit/editor/document_node.hpp"

namespace quorvel {

// A `table` element with at least one row becomes a table node with a new id;
// anything else gives nothing.
class SheetContentTableElementConverter {
 public:
  SheetContentTableElementConverter() = delete;
  static tk::editor::NodePtr convert(const SheetMarkdownElement& element);
};

}  // namespace quorvel
