#pragma once

#include <cstddef>
#include <string>

#include "toolkit/editor/document.hpp"

namespace quorvel {

// Writes an empty body paragraph as a line of one U+00A0, after a blank line
// when it follows an image, a rule or a table (which read the line as theirs).
class SheetContentEmptyParagraphMarkdownSerializer {
 public:
  SheetContentEmptyParagraphMarkdownSerializer() = delete;
  // Appends the node's text and answers true when the node is one it writes.
  static bool serialize(const tk::editor::Document& document, std::size_t index, std::string& out);
};

}  // namespace quorvel
