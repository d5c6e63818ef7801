#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

namespace quorvel {

namespace markdown_segments_detail {

namespace text = sheet_content_text;

// Whether a line's first byte rules it out as a rule and as a table line
// without trimming it: any ASCII sign but white space, "-", "*", "_" and "|".
bool opensNeither(std::string_view line) {
  if (line.empty()) return true;
  const auto c = static_cast<unsigned char>(line.front());
  return c < 0x80 && c != ' ' && (c < '\t' || c > '\r') && c != '-' && c != '*' && c != '_' && c != '|';
}

bool isRuleLine(std::string_view line) {
  const auto t = text::trim(line);
  return t == "---" || t == "***" || t == "___";
}

bool isTableLine(std::string_view line) {
  const auto t = text::trim(line);
  return t.size() >= 3 && t.front() == '|' && t.back() == '|';
}

// Lines joined with LF as they come; taken with trailing white space removed.
class Buffer {
 public:
  void add(std::string_view line) {
    if (_any) _text += '\n';
    _text += line;
    _any = true;
  }
  std::string take() {
    std::string out(text::trimEnd(_text));
    _text.clear();
    _any = false;
    return out;
  }

 private:
  std::string _text;
  bool _any = false;
};

// The table-like lines from `i`: where they end, and their rows (none when
// they form no table).
std::pair<std::size_t, SheetContentTableRows> tableRun(const std::vector<std::string_view>& lines, std::size_t i) {
  std::size_t j = i;
  while (j < lines.size() && isTableLine(lines[j])) ++j;
  const std::vector<std::string_view> run(lines.begin() + static_cast<std::ptrdiff_t>(i),
                                          lines.begin() + static_cast<std::ptrdiff_t>(j));
  return {j, parseMarkdownTableFromText(text::join(run, "\n"))};
}

}  // namespace markdown_segments_detail

std::vector<SheetContentMarkdownSegment> splitMarkdownOnHorizontalRules(std::string_view markdown) {
  using namespace markdown_segments_detail;
  if (text::isBlank(markdown)) return {{false, ""}};
  std::vector<SheetContentMarkdownSegment> pieces;
  Buffer buffer;
  auto flush = [&] {
    auto t = buffer.take();
    if (!t.empty()) pieces.push_back({false, std::move(t)});
  };
  for (const auto line : text::splitLines(markdown)) {
    if (isRuleLine(line)) {
      flush();
      pieces.push_back({true, ""});
    } else {
      buffer.add(line);
    }
  }
  flush();
  if (pieces.empty()) return {{false, std::string(markdown)}};
  return pieces;
}

std::vector<SheetContentMarkdownBlockSegment> splitMarkdownTextSegmentOnTables(std::string_view input) {
  using namespace markdown_segments_detail;
  using Kind = SheetContentMarkdownBlockSegmentKind;
  std::vector<SheetContentMarkdownBlockSegment> segments;
  if (text::isBlank(input)) return segments;
  const auto lines = text::splitLines(input);
  Buffer buffer;
  auto flush = [&] {
    auto t = buffer.take();
    if (!t.empty()) segments.push_back({std::move(t), Kind::text, {}});
  };
  for (std::size_t i = 0; i < lines.size();) {
    if (!isTableLine(lines[i])) {
      buffer.add(lines[i++]);
      continue;
    }
    auto [j, rows] = tableRun(lines, i);
    flush();
    if (rows.empty()) {
      for (std::size_t k = i; k < j; ++k) buffer.add(lines[k]);
    } else {
      segments.push_back({"", Kind::table, std::move(rows)});
    }
    i = j;
  }
  flush();
  return segments;
}

std::vector<SheetContentMarkdownBlockSegment> splitMarkdownBlockSegments(std::string_view markdown) {
  using namespace markdown_segments_detail;
  using Kind = SheetContentMarkdownBlockSegmentKind;
  // One pass over the lines: cutting at rules, then at table runs, as the two
  // functions above do one after the other.
  if (text::isBlank(markdown)) return {{std::string(markdown), Kind::text, {}}};
  const auto lines = text::splitLines(markdown);
  // Without CR, joined lines are the text as it stands between them.
  const bool lineFeedsOnly = markdown.find('\r') == std::string_view::npos;
  std::vector<SheetContentMarkdownBlockSegment> segments;
  std::size_t first = 0;  // the text lines waiting, [first, last)
  std::size_t last = 0;
  std::vector<std::string_view> held;  // with CR: the waiting lines themselves
  auto hold = [&](std::size_t i) {
    if (first == last) first = i;
    last = i + 1;
    if (!lineFeedsOnly) held.push_back(lines[i]);
  };
  auto flush = [&] {
    if (first == last) return;
    std::string joined;
    if (lineFeedsOnly) {
      const auto begin = static_cast<std::size_t>(lines[first].data() - markdown.data());
      const auto end = static_cast<std::size_t>(lines[last - 1].data() - markdown.data()) + lines[last - 1].size();
      joined = std::string(text::trimEnd(markdown.substr(begin, end - begin)));
    } else {
      joined = std::string(text::trimEnd(text::join(held, "\n")));
      held.clear();
    }
    first = last = 0;
    if (!joined.empty()) segments.push_back({std::move(joined), Kind::text, {}});
  };
  for (std::size_t i = 0; i < lines.size();) {
    if (opensNeither(lines[i])) {
      hold(i++);
      continue;
    }
    if (isRuleLine(lines[i])) {
      flush();
      segments.push_back({"", Kind::horizontalRule, {}});
      ++i;
      continue;
    }
    if (!isTableLine(lines[i])) {
      hold(i++);
      continue;
    }
    auto [j, rows] = tableRun(lines, i);
    // The text before a run is a segment of its own even when the run is
    // no table.
    flush();
    if (rows.empty()) {
      for (std::size_t k = i; k < j; ++k) hold(k);
    } else {
      segments.push_back({"", Kind::table, std::move(rows)});
    }
    i = j;
  }
  flush();
  return segments;
}

}  // namespace quorvel
