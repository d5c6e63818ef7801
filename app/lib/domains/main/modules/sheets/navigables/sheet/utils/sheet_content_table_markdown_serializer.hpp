#pragma once

#include <cstddef>
#include <string>

#include "toolkit/editor/document.hpp"

namespace quorvel {

// Writes a table node with rows as a pipe table; a table without rows gives
// nothing and is not handled.
class SheetContentTableMarkdownSerializer {
 public:
  SheetContentTableMarkdownSerializer() = delete;
  static bool serialize(const tk::editor::Document& document, std::size_t index, std::string& out);
};

}  // namespace quorvel
