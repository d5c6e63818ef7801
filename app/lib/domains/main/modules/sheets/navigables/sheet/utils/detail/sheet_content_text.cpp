/*
 * Splits text into lines, trims Unicode white space and recognises the line forms that sheet
 * content readers share: code fences, display maths, task boxes and code spans. The splitting and
 * trimming functions return views into the caller's text, which must outlive them. BlockLines
 * builds on the fence and maths tests and carries state from line to line, so it has to be fed
 * each line in order. ASCII is decided by byte comparisons, and ICU is asked only about other
 * characters.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace quorvel::sheet_content_text {

namespace sheet_content_text_detail {

// U+FEFF lacks the White_Space property in Unicode, so it is tested by itself.
bool isSpace(UChar32 c) { return c == 0xFEFF || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

// White_Space within ASCII, without asking ICU.
bool isAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The length of the white space at the start of `text`.
std::size_t leadingSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c0 = static_cast<unsigned char>(text[i]);
    if (c0 < 0x80) {
      if (!isAsciiSpace(c0)) break;
      ++i;
      continue;
    }
    std::size_t next = i;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), next, text.size(), c);
    // ICU's macro gives a negative value for malformed UTF-8, which counts as visible and ends the
    // white space.
    if (c < 0 || !isSpace(c)) break;
    i = next;
  }
  return i;
}

// The length of the white space at the end of `text`.
std::size_t trailingSpace(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    const auto last = static_cast<unsigned char>(text[end - 1]);
    if (last < 0x80) {
      if (!isAsciiSpace(last)) break;
      --end;
      continue;
    }
    auto start = static_cast<std::int32_t>(end);
    UChar32 c = 0;
    // Steps back over one whole character, so a multi-byte space such as U+00A0 is removed
    // entirely and never cut in half.
    U8_PREV(reinterpret_cast<const std::uint8_t*>(text.data()), 0, start, c);
    if (c < 0 || !isSpace(c)) break;
    end = static_cast<std::size_t>(start);
  }
  return text.size() - end;
}

}  // namespace sheet_content_text_detail

// Empty text gives no lines, and "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> splitLines(std::string_view text) {
  if (text.find('\r') == std::string_view::npos) {
    // Line feeds only (nearly every text): memchr finds them.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (auto at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
      lines.push_back(text.substr(start, at - start));
      start = at + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
  }
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    lines.push_back(text.substr(start, i - start));
    // Skips the line feed of a CR LF pair, which would otherwise count as a second, empty line.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> splitAtLineFeeds(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (auto at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  // Added even when empty, so "a\n" gives "a" and "", and empty text gives one empty line. Joining
  // the result with LF restores the text exactly.
  lines.push_back(text.substr(start));
  return lines;
}

std::string_view trimStart(std::string_view text) { return text.substr(sheet_content_text_detail::leadingSpace(text)); }

std::string_view trimEnd(std::string_view text) {
  return text.substr(0, text.size() - sheet_content_text_detail::trailingSpace(text));
}

std::string_view trim(std::string_view text) { return trimEnd(trimStart(text)); }

bool isBlankSlowly(std::string_view text) { return sheet_content_text_detail::leadingSpace(text) == text.size(); }

// The two outputs are written only on success; BlockLines passes its own fields here and relies on
// that.
bool isFenceOpen(std::string_view line, char& fenceChar, std::size_t& fenceLength) {
  std::size_t indent = 0;
  while (indent < line.size() && indent < 4 && line[indent] == ' ') ++indent;
  // The count above stops at four, enough to tell an allowed indent of up to three blanks from one
  // too deep for a fence.
  if (indent > 3 || indent >= line.size()) return false;
  const char c = line[indent];
  if (c != '`' && c != '~') return false;
  std::size_t n = indent;
  while (n < line.size() && line[n] == c) ++n;
  if (n - indent < 3) return false;
  // A backtick after the opening run makes the line inline code, as in "```a```". Tilde fences
  // have no such limit.
  if (c == '`' && line.substr(n).find('`') != std::string_view::npos) return false;
  fenceChar = c;
  fenceLength = n - indent;
  return true;
}

bool isFenceClose(std::string_view line, char fenceChar, std::size_t fenceLength) {
  std::size_t indent = 0;
  while (indent < line.size() && indent < 4 && line[indent] == ' ') ++indent;
  if (indent > 3) return false;
  std::size_t n = indent;
  while (n < line.size() && line[n] == fenceChar) ++n;
  // The closing run may be longer than the opening one but not shorter: "````" closes "```", while
  // "```" does not close "````".
  if (n - indent < fenceLength) return false;
  return isBlank(line.substr(n));
}

bool isOneLineDisplayMath(std::string_view line) {
  // Only a line opening with "\\" or white space can hold one.
  if (line.empty() || (static_cast<unsigned char>(line.front()) < 0x80 && line.front() != '\\' && line.front() != ' ' &&
                       (line.front() < '\t' || line.front() > '\r'))) {
    return false;
  }
  // Lines starting with a non-ASCII byte also get this far, since that byte may begin a white
  // space character that trim removes.
  const auto t = trim(line);
  return t.size() >= 4 && startsWith(t, "\\[") && endsWith(t, "\\]");
}

bool BlockLines::takeSlowly(std::string_view line) {
  // Most lines are let go on their first byte: a fence line opens with a
  // blank or its sign.
  const char first = line.empty() ? '\0' : line.front();
  const bool mayBeFence = first == '`' || first == '~' || first == ' ';
  // An open fence is handled before anything else, so "$$" inside code does not open a display
  // block. The closing line itself still counts as part of the block.
  if (_fence) {
    if (mayBeFence && isFenceClose(line, _fenceChar, _fenceLength)) _fence = false;
    return true;
  }
  if (_display) {
    // Either sign closes the block, whichever opened it: "$$" may be ended by "$". Fence signs
    // inside it are not looked at.
    if (isDisplayMathLine(line)) {
      _display = false;
      return true;
    }
    if (isOneLineDisplayMath(line)) {
      _display = false;
      // False, although a block has just ended: the line does not belong to the one that was open.
      return false;
    }
    return true;
  }
  if (mayBeFence && isFenceOpen(line, _fenceChar, _fenceLength)) {
    _fence = true;
    return true;
  }
  _display = isDisplayMathLine(line);
  return _display;
}

bool opensTaskBox(std::string_view s) {
  return s.size() >= 3 && s[0] == '[' && (s[1] == ' ' || s[1] == 'x' || s[1] == 'X') && s[2] == ']' &&
         (s.size() == 3 || s[3] == ' ' || s[3] == '\t' || s[3] == '\n');
}

std::size_t backtickRun(std::string_view s, std::size_t at) {
  std::size_t i = at;
  while (i < s.size() && s[i] == '`') ++i;
  return i - at;
}

// `at` must be the start of the run and `run` its length. In "``a`b``" with a run of 2, the single
// backtick at 3 is stepped over as a whole and the pair at 5 closes the span, giving 7.
std::optional<std::size_t> codeSpanEnd(std::string_view s, std::size_t at, std::size_t run) {
  std::size_t i = at + run;
  while (i < s.size()) {
    if (s[i] == '`') {
      const auto n = backtickRun(s, i);
      if (n == run) return i + n;
      i += n;
      continue;
    }
    if (s[i] == '\n') {
      // A line feed followed only by blanks up to the next line feed or the end of the text
      // finishes the paragraph, so the span stays unclosed.
      std::size_t j = i + 1;
      while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
      if (j >= s.size() || s[j] == '\n') return std::nullopt;
    }
    ++i;
  }
  return std::nullopt;
}

// substr shortens the length to what is there, so a text shorter than the prefix compares unequal.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace quorvel::sheet_content_text
