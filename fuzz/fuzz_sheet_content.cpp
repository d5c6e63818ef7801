// The sheet content readers under random input: chapters, segments, read-view
// preparation, the parser, the sanitizer on every formula and the image
// references must hold on any text; text without "\", "_", "^" or "!" comes
// back from the implicit maths pass unchanged; table rows written and read
// back come back padded, and tables read without the parser read as the
// parser reads them. libFuzzer entry point; in ordinary builds a replay
// main runs the corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/unistr.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_chapter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_read_view_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"

namespace {

using namespace quorvel;

// Invalid UTF-8 replaced as the app's own text intake does, by ICU.
std::string validUtf8(std::string_view bytes) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size()))).toUTF8String(out);
  return out;
}

[[noreturn]] void fail(const char* what, std::string_view a, std::string_view b) {
  std::fprintf(stderr, "%s\n--- input\n%.*s\n--- output\n%.*s\n", what, static_cast<int>(a.size()), a.data(),
               static_cast<int>(b.size()), b.data());
  std::abort();
}

// Every formula sanitized, every image address parsed; a formula's text lies
// within its source as written, and no text keeps a NUL byte the input lacks
// (the parser's stand-in for a "¬" written as an entity).
void visit(const SheetMarkdownElement& e, bool inputHasNul) {
  if (!inputHasNul && e.isText() && e.text.find('\0') != std::string::npos) fail("a NUL byte in a text node", e.text, "");
  if (e.tag == "latex") {
    const auto formula = e.textContent();
    const auto tex = sheetContentSanitizeLatexTex(formula);
    (void)tex;
    const auto source = e.attribute("source");
    if (!source || source->find(formula) == std::string_view::npos) fail("formula outside its source", formula, source.value_or(""));
  } else if (e.tag == "img") {
    const auto reference = SheetContentSheetImageStorage::parseMarkdownImageHref(e.attribute("src").value_or(""));
    (void)reference;
  }
  for (const auto& child : e.children) visit(child, inputHasNul);
}

void readBlock(std::string_view block) {
  for (const auto& segment : splitMarkdownBlockSegments(block)) {
    if (segment.kind != SheetContentMarkdownBlockSegmentKind::text) continue;
    const auto prepared = sheetContentMarkdownForReadView(segment.text);
    const bool hasNul = prepared.find('\0') != std::string::npos;
    for (const auto& e : SheetMarkdownParser::parse(prepared, sheetContentReadMarkdownExtensionSet())) visit(e, hasNul);
  }
}

// Rows from the input's lines and commas, cells kept to letters, digits,
// blanks and bars (the writer escapes bars), trimmed.
SheetContentTableRows rowsFrom(std::string_view text) {
  SheetContentTableRows rows;
  std::vector<std::string> row;
  std::string cell;
  auto endCell = [&] {
    const auto first = cell.find_first_not_of(' ');
    row.push_back(first == std::string::npos ? std::string() : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    cell.clear();
  };
  for (const char c : text.substr(0, 2048)) {
    if (c == '\n') {
      endCell();
      rows.push_back(std::move(row));
      row.clear();
    } else if (c == ',') {
      endCell();
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '|') {
      cell += c;
    }
  }
  endCell();
  rows.push_back(std::move(row));
  return rows;
}

void checkTableRoundTrip(std::string_view text) {
  auto rows = rowsFrom(text);
  std::size_t columns = 0;
  for (const auto& r : rows) columns = std::max(columns, r.size());
  const auto written = serializeRowsToMarkdown(rows);
  for (auto& r : rows) r.resize(columns);
  const auto read = parseMarkdownTableFromText(written);
  if (read != rows) fail("table rows do not come back", written, serializeRowsToMarkdown(read));
}

// Plain tables are read without the parser; any text must read as the
// parser reads it (its first table, cells as plain text).
void checkTableReading(std::string_view text) {
  const auto trimmed = sheet_content_text::trim(text);
  if (trimmed.empty()) return;
  SheetContentTableRows viaParser;
  for (const auto& element : SheetMarkdownParser::parse(trimmed, {})) {
    if (element.tag == "table") {
      viaParser = parseMarkdownTableElement(element);
      break;
    }
  }
  const auto quick = parseMarkdownTableFromText(text);
  if (quick != viaParser) fail("table read otherwise than by the parser", text, serializeRowsToMarkdown(quick));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = validUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto chapters = sheetContentParseChapters(text);
  readBlock(chapters.introduction);
  for (const auto& chapter : chapters.chapters) readBlock(chapter.body);
  const auto paths = SheetContentSheetImageStorage::extractPathsFromMarkdown(text);
  (void)paths;

  if (text.find_first_of("\\_^!") == std::string::npos) {
    const auto wrapped = sheetContentMarkdownWithImplicitLatex(text);
    if (wrapped != text) fail("text without TeX signs changed", text, wrapped);
  }
  checkTableRoundTrip(text);
  checkTableReading(text);
  // Each paragraph too, so that tables after other text meet the check.
  std::size_t start = 0;
  for (int n = 0; n < 64 && start < text.size(); ++n) {
    const auto end = std::min(text.find("\n\n", start), text.size());
    checkTableReading(std::string_view(text).substr(start, end - start));
    start = end + 2;
  }
  return 0;
}
