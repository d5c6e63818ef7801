#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"

#include <algorithm>
#include <optional>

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
    } else if (c == '\n' || c == '\r') {
      out += ' ';  // a row is one line, and a cell's text is raw: no reference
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
    if (child.is("thead") || child.is("tbody")) {
      collectRows(child, rows);
      continue;
    }
    if (!child.is("tr")) continue;
    std::vector<std::string> cells;
    cells.reserve(child.children.size());
    std::string text;  // one buffer for every cell's text before trimming
    for (const auto& cell : child.children) {
      if (!cell.is("th") && !cell.is("td")) continue;
      text.clear();
      cell.appendTextContent(text);
      cells.emplace_back(sheet_content_text::trim(text));
    }
    if (!cells.empty()) rows.push_back(std::move(cells));
  }
}

// Whether a byte leaves a cell's text as md4c gives it: no marks, escapes,
// entities, links, code, control characters or placeholders.
bool isPlainCellByte(char c) {
  switch (c) {
    case '\\':
    case '`':
    case '*':
    case '_':
    case '~':
    case '[':
    case ']':
    case '!':
    case '<':
    case '>':
    case '&':
    case ':':  // autolinks ("http://", "a@b.c", "www.") run across bars in md4c
    case '@':
    case '\xF3': return false;
    default: return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
  }
}

bool hasWwwAutolink(std::string_view text) {
  for (auto at = text.find('.'); at != std::string_view::npos; at = text.find('.', at + 1)) {
    auto isW = [&](std::size_t k) { return (text[k] | 0x20) == 'w'; };
    if (at >= 3 && isW(at - 1) && isW(at - 2) && isW(at - 3)) return true;
  }
  return false;
}

// A row's cells split at its bars, "\|" read as "|", outer bars dropped;
// nothing when the row is not a plain "|…|" line.
std::optional<std::vector<std::string>> plainRowCells(std::string_view line) {
  if (line.size() < 3 || line.front() != '|' || line.back() != '|' || line[line.size() - 2] == '\\' ||
      line[line.size() - 2] == '|') {
    return std::nullopt;
  }
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    const char c = line[i];
    if (c == '|') {
      // md4c drops an empty cell between two bars ("| a || b |").
      if (line[i - 1] == '|') return std::nullopt;
      cells.emplace_back(sheet_content_text::trim(cell));
      cell.clear();
    } else if (c == '\\' && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (isPlainCellByte(c)) {
      cell += c;
    } else {
      return std::nullopt;
    }
  }
  cells.emplace_back(sheet_content_text::trim(cell));
  return cells;
}

// The width of a "|---|:---:|" delimiter row; nothing for any other line.
std::optional<std::size_t> plainDelimiterWidth(std::string_view line) {
  if (line.size() < 3 || line.front() != '|' || line.back() != '|') return std::nullopt;
  std::size_t width = 0;
  for (std::size_t i = 1; i < line.size();) {
    while (line[i] == ' ') ++i;
    if (line[i] == ':') ++i;
    const auto dashes = i;
    while (line[i] == '-') ++i;
    // md4c declines some short ones ("|--|--|"): those go to the parser.
    if (i - dashes < 3) return std::nullopt;
    if (line[i] == ':') ++i;
    while (line[i] == ' ') ++i;
    if (line[i] != '|') return std::nullopt;
    ++width;
    ++i;
  }
  return width;
}

// The rows of a table whose every line is a plain "|…|" row (the common
// case), read without a full parse: cells hold no sign that md4c would read,
// so their text is as written. Nothing when the table needs the parser.
std::optional<SheetContentTableRows> plainTableRows(std::string_view text) {
  if (text.find('\r') != std::string_view::npos || hasWwwAutolink(text)) return std::nullopt;
  const auto headerEnd = text.find('\n');
  if (headerEnd == std::string_view::npos) return std::nullopt;
  const auto delimiterEnd = std::min(text.find('\n', headerEnd + 1), text.size());
  auto header = plainRowCells(text.substr(0, headerEnd));
  const auto width = plainDelimiterWidth(text.substr(headerEnd + 1, delimiterEnd - headerEnd - 1));
  // md4c takes a header row only with a bar between two cells.
  if (!header || !width || *width != header->size() || *width < 2) return std::nullopt;
  SheetContentTableRows rows;
  rows.push_back(std::move(*header));
  for (std::size_t start = delimiterEnd + 1; start < text.size();) {
    const auto end = std::min(text.find('\n', start), text.size());
    auto cells = plainRowCells(text.substr(start, end - start));
    // Rows of another width are left to md4c, which reads some of them and
    // the rows after them in its own way.
    if (!cells || cells->size() != *width) return std::nullopt;
    rows.push_back(std::move(*cells));
    start = end + 1;
  }
  return rows;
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
  if (auto rows = table_markdown_detail::plainTableRows(trimmed)) return std::move(*rows);
  for (const auto& element : SheetMarkdownParser::parse(trimmed, {})) {
    if (element.is("table")) return parseMarkdownTableElement(element);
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
