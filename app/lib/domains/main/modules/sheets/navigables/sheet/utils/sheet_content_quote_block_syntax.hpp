#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_element.hpp"

namespace quorvel {

// A quote with an optional author: a run of ">> " lines (a first line of two
// or more is the author), or a legacy ":::quote Author" block closed by ":::"
// or by the end of the text. Gives one `sheet-quote` element.
class SheetContentQuoteBlockSyntax {
 public:
  SheetContentQuoteBlockSyntax() = delete;

  struct Parsed {
    SheetMarkdownElement element;
    std::size_t lineCount = 0;  // lines consumed
  };

  // Whether the syntax offers itself for the line.
  static bool pattern(std::string_view line);
  // The quote starting at lines[index]; nothing when the syntax declines the
  // line (":::quote " with nothing after the blank), which is then text.
  static std::optional<Parsed> parse(const std::vector<std::string_view>& lines, std::size_t index);
};

}  // namespace quorvel
