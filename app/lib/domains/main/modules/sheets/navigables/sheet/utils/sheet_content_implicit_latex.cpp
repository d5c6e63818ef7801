#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_implicit_latex_lines.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

namespace quorvel {

namespace implicit_latex_detail {

constexpr std::size_t npos = std::string_view::npos;

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Byte classes, looked up once per byte in the scanner's hot loops.
enum ByteClass : unsigned char {
  kAlphaNum = 1,
  kOpensAnything = 2,  // can start a "$" span, a bold span, an atom or a span kept as written
  kOpensAtom = 4,      // every atom holds one of these
};

constexpr std::array<unsigned char, 256> kByteClasses = [] {
  std::array<unsigned char, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    const bool alphaNum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    unsigned char k = 0;
    if (alphaNum) k |= kAlphaNum;
    if (alphaNum || c == '$' || c == '*' || c == '\\' || c == '{' || c == '`' || c == ']' || c == '<') {
      k |= kOpensAnything;
    }
    if (c == '\\' || c == '_' || c == '^' || c == '!' || c == '{') k |= kOpensAtom;
    classes[static_cast<std::size_t>(c)] = k;
  }
  return classes;
}();

bool hasClass(char c, ByteClass k) { return (kByteClasses[static_cast<unsigned char>(c)] & k) != 0; }
bool isAlphaNum(char c) { return hasClass(c, kAlphaNum); }

// Bytes of the UTF-8 character starting at `at` (1 for a stray byte).
std::size_t charLength(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  std::size_t length = 1;
  if (c >= 0xF0) {
    length = 4;
  } else if (c >= 0xE0) {
    length = 3;
  } else if (c >= 0xC0) {
    length = 2;
  }
  return at + length <= s.size() ? length : 1;
}

// One line's scanner. Group ends and the brace-group test are read from tables
// built in one pass, so every position costs O(1) and a line of letters or of
// "{" is scanned in linear time with the same result as a walk per position.
class LineScanner {
 public:
  explicit LineScanner(std::string_view line) : _s(line), _n(line.size()) {}

  // Appends the line, its atoms wrapped, to `out`.
  void wrapInto(std::string& out) const {
    const std::size_t start = out.size();
    std::size_t p = 0;
    std::size_t copied = 0;  // the line's bytes written to `out` so far
    while (p < _n) {
      if (!opensAnything(_s[p])) {
        // No rule below acts on this byte: it and the next such are copied.
        std::size_t next = p + 1;
        while (next < _n && !opensAnything(_s[next])) ++next;
        p = next;
        continue;
      }
      if (isAlphaNum(_s[p])) {
        // A run of letters and digits is an atom only when "!", "_" or "^"
        // follows it.
        const auto runEnd = alphaNumRunEnd(p);
        if (runEnd >= _n || (_s[runEnd] != '!' && _s[runEnd] != '_' && _s[runEnd] != '^')) {
          p = runEnd;
          continue;
        }
      }
      if (startsAt(p, "$$") && last(_lastDoubleDollar, "$$") != npos && _lastDoubleDollar >= p + 2) {
        const auto q = _s.find("$$", p + 2);
        p = q + 2;
        continue;
      }
      if (_s[p] == '$' && (p == 0 || _s[p - 1] != '\\') && last(_lastDollar, "$") != npos && _lastDollar > p) {
        const auto q = _s.find('$', p + 1);
        p = q + 1;
        continue;
      }
      if (startsWithMarkdownStrong(p) && last(_lastStrong, "**") != npos && _lastStrong >= p + 2) {
        const auto q = _s.find("**", p + 2);
        p = q + 2;
        continue;
      }
      // Code, a link's or picture's address and an autolink are shown or
      // followed as written: "$" put in them would break them.
      if (const auto kept = keptAsWrittenEnd(p); kept > p) {
        p = kept;
        continue;
      }
      const auto e = scanImplicitLatexAtomEnd(p);
      if (e <= p) {
        // No atom at p means none anywhere else in the same run of letters
        // and digits either: the run is copied at once.
        const std::size_t next = isAlphaNum(_s[p]) ? alphaNumRunEnd(p) : p + 1;
        p = next;
        continue;
      }
      if (const auto address = bareAddressEnd(p)) {
        p = *address;
        continue;
      }
      // Bytes passed over are copied in one piece, before the atom.
      const bool afterDollar = p > copied ? _s[p - 1] == '$' : out.size() > start && out.back() == '$';
      out.append(_s.substr(copied, p - copied));
      if (afterDollar) out += ' ';
      out += '$';
      out.append(_s.substr(p, e - p));
      out += '$';
      p = copied = e;
    }
    out.append(_s.substr(copied));
  }

 private:
  // Whether a byte can start a "$" span, a bold span or an atom.
  static bool opensAnything(char c) { return hasClass(c, kOpensAnything); }

  bool startsAt(std::size_t p, std::string_view what) const { return _s.substr(p, what.size()) == what; }
  bool startsWithMarkdownStrong(std::size_t p) const { return startsAt(p, "**") && (p == 0 || _s[p - 1] != '\\'); }

  // The end of a code span, a link's or picture's address ("](…)") or an
  // autolink ("<…:…>") at p; p when none starts there.
  std::size_t keptAsWrittenEnd(std::size_t p) const {
    const char c = _s[p];
    if (c == '`') {
      const auto run = sheet_content_text::backtickRun(_s, p);
      return sheet_content_text::codeSpanEnd(_s, p, run).value_or(p + run);
    }
    if (c == ']' && p + 1 < _n && _s[p + 1] == '(') {
      const auto e = matchDelimitedGroup(p + 1, '(', ')');
      return _s[e - 1] == ')' ? e : p;
    }
    if (c == '<') {
      const auto close = _s.find_first_of("> \t<", p + 1);
      if (close == npos || _s[close] != '>') return p;
      const auto inside = _s.substr(p + 1, close - p - 1);
      return inside.find_first_of(":@") != npos ? close + 1 : p;
    }
    return p;
  }

  // The end of the word around an atom at p when that word is a bare web
  // or mail address, which the reader links as written. A link's text ends
  // at its brackets.
  std::optional<std::size_t> bareAddressEnd(std::size_t p) const {
    const auto ends = [](char c) { return c == ' ' || c == '\t' || c == '[' || c == ']' || c == '<' || c == '>'; };
    std::size_t start = p;
    while (start > 0 && !ends(_s[start - 1])) --start;
    std::size_t end = p;
    while (end < _n && !ends(_s[end])) ++end;
    const auto word = _s.substr(start, end - start);
    const auto at = word.find('@');
    const bool address = word.find("://") != npos || sheet_content_text::startsWith(word, "www.") ||
                         (at != npos && at > 0 && word.find('.', at) != npos);
    return address ? std::optional<std::size_t>(end) : std::nullopt;
  }

  std::size_t alphaNumRunEnd(std::size_t i) const {
    while (i < _n && isAlphaNum(_s[i])) ++i;
    return i;
  }

  std::size_t scanImplicitLatexAtomEnd(std::size_t a) const {
    if (a >= _n) return a;
    const char c = _s[a];
    if (c == '\\') return scanBackslashCommand(a);
    if (isAlphaNum(c)) {
      const auto e = scanSubscriptSuperscript(a);
      if (e > a) return e;
    }
    if (c == '{' && looksLikeMathBracedGroup(a)) return matchDelimitedGroup(a, '{', '}');
    return a;
  }

  std::size_t scanSubscriptSuperscript(std::size_t s0) const {
    const auto i = alphaNumRunEnd(s0);
    if (i < _n && _s[i] == '!') return i + 1;
    if (i == s0 || i >= _n) return s0;
    if (_s[i] == '_' || _s[i] == '^') return consumeSubSuper(i);
    return s0;
  }

  std::size_t consumeSubSuper(std::size_t i) const {
    if (i + 1 >= _n) return i;
    if (_s[i + 1] == '{') return matchDelimitedGroup(i + 1, '{', '}');
    return i + 1 + charLength(_s, i + 1);
  }

  std::size_t scanBackslashCommand(std::size_t a) const {
    if (a + 1 >= _n) return a;
    std::size_t j = a + 1;
    if (isAlpha(_s[j])) {
      while (j < _n && isAlpha(_s[j])) ++j;
    } else {
      j += charLength(_s, j);
    }
    return consumeFollowingMathOperand(consumeLatexSuffixes(j));
  }

  std::size_t consumeLatexSuffixes(std::size_t a) const {
    while (a < _n) {
      const char c = _s[a];
      if (c == '{') {
        a = matchDelimitedGroup(a, '{', '}');
      } else if (c == '[') {
        a = matchDelimitedGroup(a, '[', ']');
      } else if (c == '(') {
        a = matchDelimitedGroup(a, '(', ')');
      } else if (c == '_' || c == '^') {
        if (a + 1 >= _n) return a;
        a = _s[a + 1] == '{' ? matchDelimitedGroup(a + 1, '{', '}') : a + 1 + charLength(_s, a + 1);
      } else {
        break;
      }
    }
    return a;
  }

  std::size_t consumeFollowingMathOperand(std::size_t s0) const {
    std::size_t k = s0;
    while (k < _n && _s[k] == ' ') ++k;
    if (k >= _n || _s[k] == '\\' || _s[k] == '{') return s0;
    std::size_t run = k;
    while (run < _n && run - k < 5 && isAlphaNum(_s[run])) ++run;
    const std::size_t length = run - k;
    if (length < 1 || length > 4 || (run < _n && isAlphaNum(_s[run]))) return s0;
    return consumeLatexSuffixes(run);
  }

  std::size_t matchDelimitedGroup(std::size_t a, char open, char close) const {
    if (a >= _n || _s[a] != open) return a;
    if (open == '{') {
      buildBraceEnds();
      return _braceEnd[a];
    }
    int depth = 0;
    for (std::size_t i = a; i < _n; ++i) {
      if (_s[i] == open) {
        ++depth;
      } else if (_s[i] == close) {
        if (depth == 1) return i + 1;
        --depth;
      }
    }
    return _n;
  }

  bool looksLikeMathBracedGroup(std::size_t a) const {
    const auto e = matchDelimitedGroup(a, '{', '}');
    if (e < a + 2) return false;
    std::size_t innerEnd = e - 1;
    if (e == _n && _s[_n - 1] != '}') {
      // Never closed: the line's last character is left out of the test.
      innerEnd = _n - 1;
      while (innerEnd > a + 1 && (static_cast<unsigned char>(_s[innerEnd]) & 0xC0) == 0x80) --innerEnd;
    }
    if (innerEnd <= a + 1) return false;
    buildBadBefore();
    return _badBefore[innerEnd] == _badBefore[a + 1];
  }

  // Built on the first brace met: most lines hold none. The tables live in
  // per-thread scratch space, reused from line to line.
  void buildBraceEnds() const {
    if (_braceEndsBuilt) return;
    _braceEndsBuilt = true;
    _braceEnd.assign(_n, _n);
    auto& open = _scratch.open;
    open.clear();
    for (std::size_t i = 0; i < _n; ++i) {
      if (_s[i] == '{') {
        open.push_back(i);
      } else if (_s[i] == '}' && !open.empty()) {
        _braceEnd[open.back()] = i + 1;
        open.pop_back();
      }
    }
  }

  void buildBadBefore() const {
    if (_badBeforeBuilt) return;
    _badBeforeBuilt = true;
    // Bytes outside [0-9a-zA-Z_+\-=!,\s], counted from the start.
    _badBefore.assign(_n + 1, 0);
    for (std::size_t i = 0; i < _n;) {
      const std::size_t length = charLength(_s, i);
      bool good = false;
      const char c = _s[i];
      if (length == 1) {
        good = isAlphaNum(c) || c == '_' || c == '+' || c == '-' || c == '=' || c == '!' || c == ',' ||
               c == ' ' || (c >= '\t' && c <= '\r');
      } else {
        std::size_t at = i;
        UChar32 cp = 0;
        U8_NEXT(reinterpret_cast<const std::uint8_t*>(_s.data()), at, _n, cp);
        good = cp == 0xFEFF || (cp >= 0 && u_hasBinaryProperty(cp, UCHAR_WHITE_SPACE));
      }
      for (std::size_t k = 0; k < length; ++k) _badBefore[i + k + 1] = _badBefore[i + k] + (good ? 0 : 1);
      i += length;
    }
  }

  struct Scratch {
    std::vector<std::size_t> braceEnd;
    std::vector<std::uint32_t> badBefore;
    std::vector<std::size_t> open;
  };
  static Scratch& scratch() {
    thread_local Scratch s;
    return s;
  }

  std::string_view _s;
  std::size_t _n;
  Scratch& _scratch = scratch();
  mutable bool _braceEndsBuilt = false;
  mutable bool _badBeforeBuilt = false;
  std::vector<std::size_t>& _braceEnd = _scratch.braceEnd;
  std::vector<std::uint32_t>& _badBefore = _scratch.badBefore;
  // The last "$$", "$" and "**" of the line, looked for when first needed.
  static constexpr std::size_t kUnknown = npos - 1;
  std::size_t last(std::size_t& cached, std::string_view what) const {
    if (cached == kUnknown) cached = _s.rfind(what);
    return cached;
  }
  mutable std::size_t _lastDoubleDollar = kUnknown;
  mutable std::size_t _lastDollar = kUnknown;
  mutable std::size_t _lastStrong = kUnknown;
};

// Every atom holds "\\", "_", "^", "!" or "{": a line without them is copied.
void wrapImplicitLatexInLine(std::string& out, std::string_view line) {
  const auto opensAtom = [](char c) { return hasClass(c, kOpensAtom); };
  if (std::none_of(line.begin(), line.end(), opensAtom)) {
    out.append(line);
    return;
  }
  LineScanner(line).wrapInto(out);
}

// The first "$$" from `start` that no backslash escapes.
std::ptrdiff_t indexOfDisplayMathDelimiter(std::string_view line, std::size_t start) {
  for (auto k = line.find('$', start); k != npos && k + 1 < line.size(); k = line.find('$', k + 1)) {
    if (line[k + 1] == '$' && (k == 0 || line[k - 1] != '\\')) return static_cast<std::ptrdiff_t>(k);
  }
  return -1;
}

// "```" once leading white space is removed; most lines open with another
// ASCII sign and are told at their first byte.
bool opensFence(std::string_view line) {
  if (line.empty()) return false;
  const auto c = static_cast<unsigned char>(line.front());
  if (c < 0x80 && c != '`' && c != ' ' && (c < '\t' || c > '\r')) return false;
  return sheet_content_text::startsWith(sheet_content_text::trimStart(line), "```");
}

}  // namespace implicit_latex_detail

namespace sheet_content_implicit_latex {

void Lines::append(std::string& out, std::string_view line) {
  using namespace implicit_latex_detail;
  if (!_first) out += '\n';
  _first = false;
  if (opensFence(line)) {
    _inFence = !_inFence;
    out.append(line);
  } else if (_inFence) {
    out.append(line);
  } else if (_inDisplay) {
    const auto d = indexOfDisplayMathDelimiter(line, 0);
    if (d < 0) {
      out.append(line);
    } else {
      const auto cut = static_cast<std::size_t>(d) + 2;
      out.append(line.substr(0, cut));
      wrapImplicitLatexInLine(out, line.substr(cut));
      _inDisplay = false;
    }
  } else {
    const auto d = indexOfDisplayMathDelimiter(line, 0);
    if (d >= 0 && indexOfDisplayMathDelimiter(line, static_cast<std::size_t>(d) + 2) < 0) {
      wrapImplicitLatexInLine(out, line.substr(0, static_cast<std::size_t>(d)));
      out.append(line.substr(static_cast<std::size_t>(d)));
      _inDisplay = true;
    } else {
      wrapImplicitLatexInLine(out, line);
    }
  }
}

}  // namespace sheet_content_implicit_latex

std::string sheetContentMarkdownWithImplicitLatex(std::string_view markdown) {
  if (markdown.find_first_of("\\_^!") == implicit_latex_detail::npos) return std::string(markdown);
  std::string out;
  out.reserve(markdown.size() + 16);
  sheet_content_implicit_latex::Lines lines;
  for (const auto line : sheet_content_text::splitAtLineFeeds(markdown)) lines.append(out, line);
  return out;
}

std::string sheetContentSanitizeLatexTex(std::string_view tex) {
  auto text = sheet_content_text::trim(tex);
  using sheet_content_text::endsWith;
  using sheet_content_text::startsWith;
  if (text.size() >= 4 && startsWith(text, "$$") && endsWith(text, "$$")) {
    text = text.substr(2, text.size() - 4);
  } else if (text.size() >= 2 && startsWith(text, "$") && endsWith(text, "$")) {
    text = text.substr(1, text.size() - 2);
  }
  std::string out;
  out.reserve(text.size() + 4);
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '$' && backslashes % 2 == 0) out += '\\';
    out += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return out;
}

}  // namespace quorvel
