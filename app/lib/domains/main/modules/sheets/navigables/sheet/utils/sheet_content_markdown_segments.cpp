#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_segments.hpp"

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

namespace quorvel {

namespace markdown_segments_detail {

namespace text = sheet_content_text;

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
    std::size_t j = i;
    while (j < lines.size() && isTableLine(lines[j])) ++j;
    std::vector<std::string_view> run(lines.begin() + static_cast<std::ptrdiff_t>(i),
                                      lines.begin() + static_cast<std::ptrdiff_t>(j));
    flush();
    auto rows = parseMarkdownTableFromText(text::join(run, "\n"));
    if (rows.empty()) {
      for (const auto line : run) buffer.add(line);
    } else {
      segments.push_back({"", Kind::table, std::move(rows)});
    }
    i = j;
  }
  flush();
  return segments;
}

std::vector<SheetContentMarkdownBlockSegment> splitMarkdownBlockSegments(std::string_view markdown) {
  std::vector<SheetContentMarkdownBlockSegment> segments;
  for (auto& piece : splitMarkdownOnHorizontalRules(markdown)) {
    if (piece.isHorizontalRule) {
      segments.push_back({"", SheetContentMarkdownBlockSegmentKind::horizontalRule, {}});
      continue;
    }
    for (auto& s : splitMarkdownTextSegmentOnTables(piece.text)) segments.push_back(std::move(s));
  }
  if (segments.empty()) segments.push_back({std::string(markdown), SheetContentMarkdownBlockSegmentKind::text, {}});
  return segments;
}

}  // namespace quorvel
