#include "app/lib/domains/shared/ui/components/blocks/latex_formula_scanner.hpp"

#include <algorithm>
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
  const char bytes[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                         static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  out.append(bytes, sizeof bytes);
}

// The characters of a line that may open a formula, in order: for each of
// `$ \ ( [` its next place, found with memchr (std::find_first_of would
// search the set once per character).
class OpeningFinder {
 public:
  explicit OpeningFinder(std::string_view line) : _line(line) { _next.fill(0); }

  std::size_t next(std::size_t pos) {
    std::size_t best = std::string_view::npos;
    for (std::size_t k = 0; k < kOpenings.size(); ++k) {
      if (_next[k] != std::string_view::npos && _next[k] < pos) _next[k] = _line.find(kOpenings[k], pos);
      best = std::min(best, _next[k]);
    }
    return best;
  }

 private:
  static constexpr std::array<char, 4> kOpenings{'$', '\\', '(', '['};
  std::string_view _line;
  std::array<std::size_t, 4> _next;
};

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
      if (_line[pos] != d.open.front() || _line.compare(pos, d.open.size(), d.open) != 0) continue;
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
    if (close.front() == '\\') {
      for (std::size_t j = from; j < _line.size(); j += _line[j] == '\\' ? 2 : 1) {
        if (_line.compare(j, close.size(), close) == 0) {
          found = j;
          break;
        }
      }
      memo = {from, found};
      return found;
    }
    // Other closers: candidates come from memchr; one counts only where a
    // character starts, after an even run of backslashes (a backslash run
    // always starts a character, whatever came before it).
    for (std::size_t j = _line.find(close.front(), from); j != std::string_view::npos;
         j = _line.find(close.front(), j + 1)) {
      std::size_t backslashes = 0;
      while (j - backslashes > from && _line[j - backslashes - 1] == '\\') ++backslashes;
      if (backslashes % 2 == 0 && _line.compare(j, close.size(), close) == 0) {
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

// The lines of a text, one at a time, without keeping them.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : _text(text) { read(); }
  bool atEnd() const noexcept { return _atEnd; }
  const Line& line() const noexcept { return _line; }
  void advance() {
    _start = _next;
    read();
  }

 private:
  void read() {
    _atEnd = _start >= _text.size();
    if (_atEnd) return;
    auto end = _text.find('\n', _start);
    const bool last = end == std::string_view::npos;
    if (last) end = _text.size();
    std::size_t contentEnd = end;
    if (contentEnd > _start && _text[contentEnd - 1] == '\r') --contentEnd;
    _next = last ? end : end + 1;
    _line = {_text.substr(_start, contentEnd - _start), _text.substr(contentEnd, _next - contentEnd)};
  }

  std::string_view _text;
  std::size_t _start = 0;
  std::size_t _next = 0;
  bool _atEnd = true;
  Line _line;
};

class Scan {
 public:
  ScannedMarkdown run(std::string_view text) {
    _out.text.reserve(text.size() + 64);
    std::optional<std::pair<char, std::size_t>> fence;
    for (LineReader lines(text); !lines.atEnd();) {
      const Line line = lines.line();
      if (fence) {
        copy(line);
        if (closesFence(line.content, *fence)) fence.reset();
        lines.advance();
        continue;
      }
      if ((fence = fenceOf(line.content))) {
        copy(line);
        lines.advance();
        continue;
      }
      if (room() && isDollarLine(line.content)) {
        dollarBlock(lines);
        continue;
      }
      if (auto m = room() ? bracketBlock(line.content) : std::nullopt) {
        addBlock(indentOf(line.content), std::string(m->source), std::string(line.content));
        lines.advance();
        continue;
      }
      inlineFormulas(line);
      lines.advance();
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
      _out.formulas.push_back({.source = trimmed(source), .written = std::move(written), .display = true, .block = true});
    }
  }

  // Lines from a $ or $$ line to the next such line (consumed), to a line
  // ending with a \[…\] formula (read after the block as it stands), or to the end.
  // `lines` is at the opening line; it is left after the block.
  void dollarBlock(LineReader& lines) {
    const std::string_view opening = lines.line().content;
    std::string source;
    std::string written(opening);
    bool first = true;
    for (lines.advance(); !lines.atEnd(); lines.advance()) {
      const auto content = lines.line().content;
      if (isDollarLine(content)) {
        written += '\n';
        written += content;
        lines.advance();
        break;
      }
      if (endsWithBracketFormula(content)) break;
      if (!first) source += '\n';
      first = false;
      source += content;
      written += '\n';
      written += content;
    }
    addBlock(indentOf(opening), std::move(source), std::move(written));
  }

  // Only the characters that may open a formula are visited (every backslash
  // among them, so the scan keeps the line's division into characters); the
  // text between formulas is copied in one piece.
  void inlineFormulas(const Line& line) {
    const auto content = line.content;
    LineScanner scanner(content);
    auto& out = _out.text;
    OpeningFinder openings(content);
    std::size_t copied = 0;
    for (std::size_t pos = openings.next(0); pos != std::string_view::npos; pos = openings.next(pos)) {
      if (room()) {
        if (auto m = scanner.matchAt(pos)) {
          const auto& d = kPairs[m->pair];
          out += content.substr(copied, pos - copied);
          appendPlaceholder(out, _out.formulas.size());
          // Room for about one formula a line once the first is found.
          if (_out.formulas.empty()) _out.formulas.reserve(_out.text.capacity() / 64 + 4);
          _out.formulas.push_back({.source = std::string(m->source),
                                   .command = std::string(d.command),
                                   .open = d.open,
                                   .close = d.close,
                                   .display = d.display});
          pos = copied = m->end;
          continue;
        }
      }
      pos += content[pos] == '\\' ? 2 : 1;
    }
    out += content.substr(copied);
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
  for (std::size_t i = markdown.find('\xF3'); i != std::string_view::npos; i = markdown.find('\xF3', i + 1)) {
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
