#pragma once

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"
#include "toolkit/editor/document_node.hpp"

namespace quorvel {

// A `sheet-quote` element becomes a quote paragraph (plain text, line feeds
// kept) with its author; anything else gives nothing.
class SheetContentQuoteElementConverter {
 public:
  SheetContentQuoteElementConverter() = delete;
  static tk::editor::NodePtr convert(const SheetMarkdownElement& element);
};

}  // namespace quorvel
