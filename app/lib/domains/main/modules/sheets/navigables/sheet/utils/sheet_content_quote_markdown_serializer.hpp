#pragma once

#include <cstddef>
#include <string>

#include "toolkit/editor/document.hpp"

namespace quorvel {

// Writes a quote paragraph as ">> " lines: the author, then each body line,
// as plain text; two blank lines follow when a block does.
class SheetContentQuoteMarkdownSerializer {
 public:
  SheetContentQuoteMarkdownSerializer() = delete;
  static bool serialize(const tk::editor::Document& document, std::size_t index, std::string& out);
};

}  // namespace quorvel
