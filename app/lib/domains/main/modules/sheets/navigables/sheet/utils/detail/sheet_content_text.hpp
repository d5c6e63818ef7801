#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Line and white-space helpers shared by the sheet content readers. White
// space is Unicode's White_Space and U+FEFF, as everywhere in sheet content.
namespace quorvel::sheet_content_text {

// Lines split at LF, CR LF or a lone CR; a final terminator adds no line.
std::vector<std::string_view> splitLines(std::string_view text);
// Lines split at LF only (a final LF gives a last empty line).
std::vector<std::string_view> splitAtLineFeeds(std::string_view text);

std::string_view trim(std::string_view text);
std::string_view trimStart(std::string_view text);
std::string_view trimEnd(std::string_view text);
bool isBlankSlowly(std::string_view text);
// Inline for the common answers: an empty line is blank, one opening with a
// visible ASCII character is not.
inline bool isBlank(std::string_view text) {
  if (text.empty()) return true;
  const auto c = static_cast<unsigned char>(text.front());
  if (c > ' ' && c < 0x80) return false;
  return isBlankSlowly(text);
}

template <class Line>
std::string join(const std::vector<Line>& lines, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += separator;
    out += lines[i];
  }
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

// A fenced code block's opening line ("```", "~~~~ info", up to three
// blanks before it): sets its sign and length.
bool isFenceOpen(std::string_view line, char& fenceChar, std::size_t& fenceLength);
// Whether the line closes the fence opened with that sign and length.
bool isFenceClose(std::string_view line, char fenceChar, std::size_t fenceLength);

// Backtick-run length at `at`.
std::size_t backtickRun(std::string_view s, std::size_t at);
// The end of the code span opened by `run` backticks at `at`, when it closes
// before the paragraph ends (a blank line).
std::optional<std::size_t> codeSpanEnd(std::string_view s, std::size_t at, std::size_t run);

// A "$$" or "$" line: opens or closes a display-maths block.
inline bool isDisplayMathLine(std::string_view line) { return line == "$$" || line == "$"; }
// A "\\[formula\\]" line, blanks around it allowed: a display formula of its own.
bool isOneLineDisplayMath(std::string_view line);

// Follows fenced code and display-maths blocks ("$$" … "$$") line by line,
// as the parser's line pass finds them.
class BlockLines {
 public:
  // The next line: whether it opens, holds or closes such a block. A
  // "\\[…\\]" line ends a display block and is a block of its own.
  bool take(std::string_view line) {
    // Inline for most lines, let go on their first byte outside a block.
    if (!open() && !line.empty() && line.front() != '`' && line.front() != '~' && line.front() != ' ' &&
        line.front() != '$') {
      return false;
    }
    return takeSlowly(line);
  }
  bool open() const { return _fence || _display; }

 private:
  bool takeSlowly(std::string_view line);

  bool _fence = false;
  bool _display = false;
  char _fenceChar = 0;
  std::size_t _fenceLength = 0;
};

// Whether the text opens with a task's box ("[ ]", "[x]") as md4c takes it.
bool opensTaskBox(std::string_view s);

inline constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

}  // namespace quorvel::sheet_content_text
