#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"

#include <algorithm>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"

namespace quorvel {

namespace table_markdown_detail {

std::size_t widest(const SheetContentTableRows& rows) {
  std::size_t count = 0;
  for (const auto& row : rows) count = std::max(count, row.size());
  return count;
}

std::string escapeMarkdownCell(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (const char c : cell) {
    if (c == '|') {
      out += "\\|";
    } else if (c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

void appendRow(std::string& out, const std::vector<std::string>& row, std::size_t columns) {
  out += "| ";
  for (std::size_t i = 0; i < columns; ++i) {
    if (i > 0) out += " | ";
    if (i < row.size()) out += escapeMarkdownCell(row[i]);
  }
  out += " |";
}

void collectRows(const SheetMarkdownElement& parent, SheetContentTableRows& rows) {
  for (const auto& child : parent.children) {
    if (child.tag == "thead" || child.tag == "tbody") {
      collectRows(child, rows);
      continue;
    }
    if (child.tag != "tr") continue;
    std::vector<std::string> cells;
    for (const auto& cell : child.children) {
      if (cell.tag == "th" || cell.tag == "td") cells.emplace_back(sheet_content_text::trim(cell.textContent()));
    }
    if (!cells.empty()) rows.push_back(std::move(cells));
  }
}

}  // namespace table_markdown_detail

std::string serializeRowsToMarkdown(const SheetContentTableRows& rows) {
  const auto columns = table_markdown_detail::widest(rows);
  if (columns == 0) return {};
  std::string out;
  table_markdown_detail::appendRow(out, rows.front(), columns);
  out += "\n|";
  for (std::size_t i = 0; i < columns; ++i) out += i == 0 ? "---" : "|---";
  out += "|";
  for (std::size_t r = 1; r < rows.size(); ++r) {
    out += '\n';
    table_markdown_detail::appendRow(out, rows[r], columns);
  }
  return out;
}

SheetContentTableRows parseMarkdownTableFromText(std::string_view text) {
  const auto trimmed = sheet_content_text::trim(text);
  if (trimmed.empty()) return {};
  for (const auto& element : SheetMarkdownParser::parse(trimmed, {})) {
    if (element.tag == "table") return parseMarkdownTableElement(element);
  }
  return {};
}

SheetContentTableRows parseMarkdownTableElement(const SheetMarkdownElement& table) {
  SheetContentTableRows rows;
  table_markdown_detail::collectRows(table, rows);
  const auto columns = table_markdown_detail::widest(rows);
  for (auto& row : rows) row.resize(columns);
  return rows;
}

}  // namespace quorvel
