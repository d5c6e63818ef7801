#include "app/lib/domains/shared/ui/components/blocks/latex_formula_scanner.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace quorvel {

namespace formula_scan {
namespace {

struct Delimiters {
  std::string_view open;
  std::string_view close;
  bool display;
  std::string_view command;  // \pu{ and \ce{: closed by their matching brace
};

constexpr std::array<Delimiters, 8> kPairs{{
    {"$$", "$$", true, ""},
    {"$", "$", false, ""},
    {"\\pu{", "}", false, "pu"},
    {"\\ce{", "}", false, "ce"},
    {"\\(", "\\)", false, ""},
    {"( ", " )", false, ""},
    {"\\[", "\\]", true, ""},
    {"[ ", " ]", true, ""},
}};
constexpr std::size_t kBracketPair = 6;

constexpr std::uint32_t kFirstPlaceholder = 0xF0000;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The UTF-8 lead bytes of U+F0000..U+FFFFF, the placeholders' plane.
bool isPlaceholderPlane(std::string_view text, std::size_t at) {
  return at + 3 < text.size() && static_cast<unsigned char>(text[at]) == 0xF3 &&
         (static_cast<unsigned char>(text[at + 1]) & 0xF0) == 0xB0;
}

void appendPlaceholder(std::string& out, std::size_t index) {
  const auto cp = kFirstPlaceholder + static_cast<std::uint32_t>(index);
  out += static_cast<char>(0xF0 | (cp >> 18));
  out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// What may follow a closing delimiter: white space, ?!.,: or their full-width
// forms, or the end of the line.
bool closes(std::string_view line, std::size_t at) {
  if (at >= line.size()) return true;
  const char c = line[at];
  if (isSpace(c) || c == '?' || c == '!' || c == '.' || c == ',' || c == ':') return true;
  for (std::string_view mark : {"\xEF\xBC\x9F", "\xEF\xBC\x81", "\xE3\x80\x82", "\xEF\xBC\x8C", "\xEF\xBC\x9A"}) {
    if (line.substr(at, mark.size()) == mark) return true;
  }
  return false;
}

// The line without up to three leading spaces and without trailing white space.
std::string_view blockContent(std::string_view line) {
  std::size_t start = 0;
  while (start < 3 && start < line.size() && line[start] == ' ') ++start;
  std::size_t end = line.size();
  while (end > start && isSpace(line[end - 1])) --end;
  return line.substr(start, end - start);
}

bool isDollarLine(std::string_view line) {
  const auto t = blockContent(line);
  return t == "$" || t == "$$";
}

// An opening code fence: its character and length.
std::optional<std::pair<char, std::size_t>> fenceOf(std::string_view line) {
  std::size_t i = 0;
  while (i < 3 && i < line.size() && line[i] == ' ') ++i;
  if (i >= line.size() || (line[i] != '`' && line[i] != '~')) return std::nullopt;
  const char c = line[i];
  std::size_t n = 0;
  while (i + n < line.size() && line[i + n] == c) ++n;
  if (n < 3) return std::nullopt;
  return std::pair{c, n};
}

bool closesFence(std::string_view line, std::pair<char, std::size_t> fence) {
  const auto t = blockContent(line);
  return t.size() >= fence.second && t.find_first_not_of(fence.first) == std::string_view::npos;
}

struct Match {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t pair = 0;
  std::string_view source;
};

// Formulas of one line. The scan steps over a backslash and the character
// after it as one, and so does every search for a closing delimiter; all
// positions it visits lie on that one division of the line, so the first
// closing delimiter found from a position holds for every later start up to
// it, and each pair remembers its last search: a line is read in linear time.
class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : _line(line) {}

  std::optional<Match> matchAt(std::size_t pos) {
    for (std::size_t p = 0; p < kPairs.size(); ++p) {
      const auto& d = kPairs[p];
      if (_line.compare(pos, d.open.size(), d.open) != 0) continue;
      const std::size_t from = pos + d.open.size();
      const std::size_t close = d.command.empty() ? closingAt(p, from) : matchingBrace(from);
      if (close == std::string_view::npos) continue;
      const std::size_t end = close + d.close.size();
      if (!closes(_line, end)) continue;
      return Match{pos, end, p, _line.substr(from, close - from)};
    }
    return std::nullopt;
  }

  std::vector<Match> all() {
    std::vector<Match> out;
    for (std::size_t pos = 0; pos < _line.size();) {
      if (auto m = matchAt(pos)) {
        pos = m->end;
        out.push_back(*m);
      } else {
        pos += _line[pos] == '\\' ? 2 : 1;
      }
    }
    return out;
  }

 private:
  std::size_t closingAt(std::size_t p, std::size_t from) {
    auto& memo = _memo[p];
    if (memo.first != std::string_view::npos && from >= memo.first &&
        (memo.second == std::string_view::npos || from <= memo.second)) {
      return memo.second;
    }
    const auto close = kPairs[p].close;
    std::size_t found = std::string_view::npos;
    for (std::size_t j = from; j < _line.size(); j += _line[j] == '\\' ? 2 : 1) {
      if (_line.compare(j, close.size(), close) == 0) {
        found = j;
        break;
      }
    }
    memo = {from, found};
    return found;
  }

  std::size_t matchingBrace(std::size_t from) const {
    int depth = 0;
    for (std::size_t j = from; j < _line.size(); j += _line[j] == '\\' ? 2 : 1) {
      if (_line[j] == '{') ++depth;
      if (_line[j] == '}' && depth-- == 0) return j;
    }
    return std::string_view::npos;
  }

  std::string_view _line;
  std::array<std::pair<std::size_t, std::size_t>, kPairs.size()> _memo{
      {{std::string_view::npos, 0}, {std::string_view::npos, 0}, {std::string_view::npos, 0},
       {std::string_view::npos, 0}, {std::string_view::npos, 0}, {std::string_view::npos, 0},
       {std::string_view::npos, 0}, {std::string_view::npos, 0}}};
};

// A line holding only a \[…\] formula: its match.
std::optional<Match> bracketBlock(std::string_view line) {
  const auto t = blockContent(line);
  if (t.substr(0, 2) != "\\[") return std::nullopt;
  LineScanner scanner(t);
  auto m = scanner.matchAt(0);
  if (!m || m->pair != kBracketPair || m->end != t.size()) return std::nullopt;
  return m;
}

// A line ending with a \[…\] formula (which ends a $$ block).
bool endsWithBracketFormula(std::string_view line) {
  const auto t = blockContent(line);
  if (t.size() < 4 || t.substr(t.size() - 2) != "\\]") return false;
  const auto matches = LineScanner(t).all();
  return !matches.empty() && matches.back().pair == kBracketPair && matches.back().end == t.size();
}

std::string trimmed(std::string_view s) {
  std::size_t start = 0;
  std::size_t end = s.size();
  while (start < end && (isSpace(s[start]) || s[start] == '\n')) ++start;
  while (end > start && (isSpace(s[end - 1]) || s[end - 1] == '\n')) --end;
  return std::string(s.substr(start, end - start));
}

struct Line {
  std::string_view content;  // without its line break and carriage return
  std::string_view ending;   // "\r\n", "\n" or nothing
};

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::size_t contentEnd = end;
    if (contentEnd > start && text[contentEnd - 1] == '\r') --contentEnd;
    lines.push_back({text.substr(start, contentEnd - start), text.substr(contentEnd, (last ? end : end + 1) - contentEnd)});
    start = last ? end : end + 1;
  }
  return lines;
}

class Scan {
 public:
  ScannedMarkdown run(std::string_view text) {
    const auto lines = splitLines(text);
    std::optional<std::pair<char, std::size_t>> fence;
    for (std::size_t i = 0; i < lines.size();) {
      const auto& line = lines[i];
      if (fence) {
        copy(line);
        if (closesFence(line.content, *fence)) fence.reset();
        ++i;
        continue;
      }
      if ((fence = fenceOf(line.content))) {
        copy(line);
        ++i;
        continue;
      }
      if (room() && isDollarLine(line.content)) {
        i = dollarBlock(lines, i);
        continue;
      }
      if (auto m = room() ? bracketBlock(line.content) : std::nullopt) {
        addBlock(indentOf(line.content), std::string(m->source), std::string(line.content));
        ++i;
        continue;
      }
      inlineFormulas(line);
      ++i;
    }
    return std::move(_out);
  }

 private:
  bool room() const { return _out.formulas.size() < LatexFormulaScanner::kMaximumFormulas; }

  void copy(const Line& line) {
    _out.text += line.content;
    _out.text += line.ending;
  }

  static std::string_view indentOf(std::string_view line) {
    std::size_t n = 0;
    while (n < 3 && n < line.size() && line[n] == ' ') ++n;
    return line.substr(0, n);
  }

  // A block formula becomes a paragraph of its own: one placeholder between blank lines.
  void addBlock(std::string_view indent, std::string source, std::string written) {
    _out.text += '\n';
    if (!trimmed(source).empty()) {
      _out.text += indent;
      appendPlaceholder(_out.text, _out.formulas.size());
      _out.text += "\n\n";
      _out.formulas.push_back({trimmed(source), "", std::move(written), true, true});
    }
  }

  // Lines from a $ or $$ line to the next such line (consumed), to a line
  // ending with a \[…\] formula (read after the block as it stands), or to the end.
  std::size_t dollarBlock(const std::vector<Line>& lines, std::size_t open) {
    std::string source;
    std::string written(lines[open].content);
    std::size_t i = open + 1;
    for (; i < lines.size(); ++i) {
      const auto content = lines[i].content;
      if (isDollarLine(content)) {
        written += '\n';
        written += content;
        ++i;
        break;
      }
      if (endsWithBracketFormula(content)) break;
      if (i > open + 1) source += '\n';
      source += content;
      written += '\n';
      written += content;
    }
    addBlock(indentOf(lines[open].content), std::move(source), std::move(written));
    return i;
  }

  void inlineFormulas(const Line& line) {
    const auto content = line.content;
    LineScanner scanner(content);
    auto& out = _out.text;
    for (std::size_t pos = 0; pos < content.size();) {
      const char c = content[pos];
      if ((c == '$' || c == '\\' || c == '(' || c == '[') && room()) {
        if (auto m = scanner.matchAt(pos)) {
          const auto& d = kPairs[m->pair];
          appendPlaceholder(out, _out.formulas.size());
          _out.formulas.push_back({std::string(m->source), std::string(d.command),
                                   std::string(content.substr(m->start, m->end - m->start)), d.display, false});
          pos = m->end;
          continue;
        }
      }
      const std::size_t step = c == '\\' ? 2 : 1;
      out += content.substr(pos, step);
      pos += step;
    }
    out += line.ending;
  }

  ScannedMarkdown _out;
};

}  // namespace
}  // namespace formula_scan

ScannedMarkdown LatexFormulaScanner::scan(std::string_view markdown) {
  // Characters of the placeholders' plane in the text itself would read as
  // formulas: they become U+FFFD.
  std::string clean;
  std::string_view text = markdown;
  for (std::size_t i = 0; i < markdown.size(); ++i) {
    if (!formula_scan::isPlaceholderPlane(markdown, i)) continue;
    if (clean.empty()) clean.reserve(markdown.size());
    clean.clear();
    for (std::size_t j = 0; j < markdown.size();) {
      if (formula_scan::isPlaceholderPlane(markdown, j)) {
        clean += formula_scan::kReplacement;
        j += 4;
      } else {
        clean += markdown[j++];
      }
    }
    text = clean;
    break;
  }
  return formula_scan::Scan().run(text);
}

std::optional<std::size_t> LatexFormulaScanner::placeholderAt(std::string_view text, std::size_t at,
                                                              std::size_t& length) {
  if (!formula_scan::isPlaceholderPlane(text, at)) return std::nullopt;
  const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + k])); };
  if ((byte(2) & 0xC0) != 0x80 || (byte(3) & 0xC0) != 0x80) return std::nullopt;
  const std::uint32_t cp = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
  const std::size_t index = cp - formula_scan::kFirstPlaceholder;
  if (index >= kMaximumFormulas) return std::nullopt;
  length = 4;
  return index;
}

}  // namespace quorvel
