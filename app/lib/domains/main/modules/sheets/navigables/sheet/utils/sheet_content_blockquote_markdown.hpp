#pragma once

#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"

namespace quorvel {

// A parsed blockquote written back as Markdown for its small view: bold,
// italics, underline, formulas and line breaks kept, consecutive paragraphs
// run together, other blocks a blank line apart; links, code and list
// markers reduced to their text.
std::string sheetContentMarkdownFromBlockquoteElement(const SheetMarkdownElement& element);

}  // namespace quorvel
