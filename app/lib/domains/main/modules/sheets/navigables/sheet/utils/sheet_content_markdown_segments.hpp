#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"

namespace quorvel {

// A piece of a block cut at its rule lines: a rule, or text.
struct SheetContentMarkdownSegment {
  bool isHorizontalRule = false;
  std::string text;  // empty for a rule
  friend bool operator==(const SheetContentMarkdownSegment&, const SheetContentMarkdownSegment&) = default;
};

enum class SheetContentMarkdownBlockSegmentKind { text, table, horizontalRule };

// A piece of a Markdown block as the read view draws it.
struct SheetContentMarkdownBlockSegment {
  std::string text;  // a text segment's Markdown
  SheetContentMarkdownBlockSegmentKind kind = SheetContentMarkdownBlockSegmentKind::text;
  SheetContentTableRows rows;  // a table segment's rows
  friend bool operator==(const SheetContentMarkdownBlockSegment&, const SheetContentMarkdownBlockSegment&) = default;
};

// The block cut into rules, pipe tables and text; never empty.
std::vector<SheetContentMarkdownBlockSegment> splitMarkdownBlockSegments(std::string_view markdown);
// Cut at the lines that are "---", "***" or "___" once trimmed (in code
// fences too); never empty.
std::vector<SheetContentMarkdownSegment> splitMarkdownOnHorizontalRules(std::string_view markdown);
// Runs of "|…|" lines that read as a table become table segments; runs that
// do not stay text.
std::vector<SheetContentMarkdownBlockSegment> splitMarkdownTextSegmentOnTables(std::string_view text);

}  // namespace quorvel
