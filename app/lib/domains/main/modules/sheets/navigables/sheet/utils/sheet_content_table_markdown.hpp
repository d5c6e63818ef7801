#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"

namespace quorvel {

// Table rows: lists of plain cell texts, the first row being the header.
using SheetContentTableRows = std::vector<std::vector<std::string>>;

// The pipe-table text of the rows ("| a | b |", "|---|---|", …), every row cut
// or padded to the widest; bars in cells escaped, line feeds made blanks.
// Empty when there is no cell at all.
std::string serializeRowsToMarkdown(const SheetContentTableRows& rows);

// The rows of the first table of the text, read as GitHub-flavoured Markdown
// (cells as plain text, marks removed); none without a table.
SheetContentTableRows parseMarkdownTableFromText(std::string_view text);

// The rows of a parsed `table` element, cells trimmed, every row padded or
// cut to the widest; rows without cells skipped.
SheetContentTableRows parseMarkdownTableElement(const SheetMarkdownElement& table);

}  // namespace quorvel
