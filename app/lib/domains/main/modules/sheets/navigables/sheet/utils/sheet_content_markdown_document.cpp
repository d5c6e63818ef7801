#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <optional>
#include <queue>
#include <set>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_empty_paragraph_markdown_serializer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_latex_inline_syntax.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_quote_element_converter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_quote_markdown_serializer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_read_view_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_element_converter.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown_serializer.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_node.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/task_node.hpp"
#include "toolkit/text/detail/utf16_index.hpp"

namespace quorvel {

namespace sheet_content_markdown_document_detail {

namespace text = sheet_content_text;
using tk::editor::AttributedText;
using tk::editor::Attribution;
using tk::editor::AttributionKind;
using tk::editor::Document;
using tk::editor::NodePtr;

// ---------------------------------------------------------------- writing

bool isAsciiPunctuation(char c) {
  return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~');
}
// White space as Markdown's flanking rules see it: form feed and vertical tab
// included.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }


bool isAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "&" followed by a character reference ("&amp;", "&#35;", "&#x23;").
bool startsReference(std::string_view s, std::size_t at) {
  std::size_t i = at + 1;
  if (i < s.size() && s[i] == '#') {
    ++i;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    const std::size_t digits = i;
    while (i < s.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s[i])) != 0 : (s[i] >= '0' && s[i] <= '9'))) ++i;
    return i > digits && i - digits <= 8 && i < s.size() && s[i] == ';';
  }
  const std::size_t name = i;
  while (i < s.size() && isAsciiAlnum(s[i])) ++i;
  return i > name && i < s.size() && s[i] == ';';
}

constexpr std::string_view kNotSign = "\xC2\xAC";

// Writes one line's opening so that it cannot start a block: blanks, heading
// signs, list and quote markers, rules, setext lines, table rows, alignment
// markers, spacer lines, display-maths delimiter lines. Returns the bytes of
// `s` it consumed from `at`.
std::size_t writeLineStart(std::string_view s, std::size_t at, std::string& out) {
  const auto lineEnd = std::min(s.find('\n', at), s.size());
  const auto line = s.substr(at, lineEnd - at);
  if (line.empty()) return 0;
  if (line == text::kNoBreakSpace) {
    out += "&#160;";
    return line.size();
  }
  if (line == "$" || line == "$$") {
    out += "&#36;";  // a display-maths delimiter line
    return 1;
  }
  switch (line[0]) {
    case ' ': out += "&#32;"; return 1;
    case '\t': out += "&#9;"; return 1;
    case '\v': out += "&#11;"; return 1;
    case '\f': out += "&#12;"; return 1;
    case '#': out += "&#35;"; return 1;
    case '>': out += "&#62;"; return 1;
    case '-': out += "&#45;"; return 1;
    case '+': out += "&#43;"; return 1;
    case '=': out += "&#61;"; return 1;
    case ':': out += "&#58;"; return 1;
    case '|': out += "&#124;"; return 1;
    case '_': out += "&#95;"; return 1;  // "___" is a rule
    default: break;
  }
  std::size_t digits = 0;
  while (digits < line.size() && digits < 10 && line[digits] >= '0' && line[digits] <= '9') ++digits;
  if (digits > 0 && digits < line.size() && (line[digits] == '.' || line[digits] == ')')) {
    out.append(line.substr(0, digits));
    out += line[digits] == '.' ? "&#46;" : "&#41;";
    return digits + 1;
  }
  return 0;
}

// One character of running text at `i` ("_" aside, which depends on the
// markers around it), escaped with a character reference where Markdown would
// read it as syntax. Returns the bytes consumed.
std::size_t writeTextChar(std::string_view s, std::size_t i, std::string& out) {
  const char c = s[i];
  switch (c) {
    case '*': out += "&#42;"; return 1;
    case '~': out += "&#126;"; return 1;
    case '`': out += "&#96;"; return 1;
    case '[': out += "&#91;"; return 1;
    case ']': out += "&#93;"; return 1;
    case '<': out += "&#60;"; return 1;
    case '&':
      out += startsReference(s, i) ? "&#38;" : "&";
      return 1;
    case '\\': {
      // A backslash before punctuation would escape it (or the reference that
      // stands for it, a blank ending a line or a carriage return included)
      // and vanish.
      const bool blankEndingLine = i + 1 < s.size() && (s[i + 1] == ' ' || s[i + 1] == '\t') &&
                                   (i + 2 == s.size() || s[i + 2] == '\n');
      out += (i + 1 < s.size() && (isAsciiPunctuation(s[i + 1]) || s[i + 1] == '\r')) ||
                     s.substr(i + 1, kNotSign.size()) == kNotSign || blankEndingLine
                 ? "&#92;"
                 : "\\";
      return 1;
    }
    // Bare addresses would be read as links: "www.", "scheme://", "a@b".
    case '.':
      out += i >= 3 && (s.substr(i - 3, 3) == "www" || s.substr(i - 3, 3) == "WWW") ? "&#46;" : ".";
      return 1;
    case ':':
      out += s.substr(i + 1, 2) == "//" ? "&#58;" : ":";
      return 1;
    case '@': out += "&#64;"; return 1;
    case '\r': out += "&#13;"; return 1;  // a line ending to the reader
    case ' ':
    case '\t':
      // Blanks ending a line would be dropped by the reader.
      if (i + 1 == s.size() || s[i + 1] == '\n') {
        out += c == ' ' ? "&#32;" : "&#9;";
        return 1;
      }
      break;
    default: break;
  }
  if (s.substr(i, kNotSign.size()) == kNotSign) {
    out += "&#172;";
    return kNotSign.size();
  }
  out += c;
  return 1;
}

// The body of a link destination, escaped so that md4c gives the address
// back: backslashes the reader takes out again. `markers`: the signs that
// could pair with markers or formulas around the link are escaped too.
std::string destinationBody(std::string_view url, bool bracket, bool markers) {
  std::string out;
  out.reserve(url.size() + 8);
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (bracket && (c == '<' || c == '>')) {
      out += '\\';
      out += c;
    } else if (c == '&' && startsReference(url, i)) {
      out += "&#38;";
    } else if (c == '\\' && (i + 1 == url.size() || isAsciiPunctuation(url[i + 1]))) {
      out += "\\\\";
    } else if (markers && (c == '*' || c == '_' || c == '~') && i >= 3 && url.substr(i - 3, 3) == "://") {
      // md4c reads "http://\~" as the start of an address of its own, and
      // a strikethrough or emphasis around the link loses a marker: a
      // reference escapes the sign as well.
      out += c == '*' ? "&#42;" : c == '_' ? "&#95;" : "&#126;";
    } else if (c == '!' && i + 1 < url.size() && url[i + 1] == '[') {
      // The reader takes a sized picture's syntax for a picture wherever it
      // stands, even in a destination.
      out += "\\!";
    } else if (markers && (c == '*' || c == '_' || c == '~' || c == '`' || c == '$')) {
      // The parser would pair these with markers outside the link, or open a
      // formula on a dollar.
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  return out;
}

// "img/a.jpeg =320x240": the path and the size suffix's numbers.
struct ImageSource {
  std::string path;
  tk::editor::ImageNode::Size size;
};

std::optional<int> sizeNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 9) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

ImageSource imageSource(std::string_view src) {
  const auto at = src.rfind(" =");
  if (at != std::string_view::npos) {
    const auto suffix = src.substr(at + 2);
    const auto x = suffix.find('x');
    if (x != std::string_view::npos) {
      const auto w = suffix.substr(0, x);
      const auto h = suffix.substr(x + 1);
      const bool digitsOnly = std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                              std::all_of(h.begin(), h.end(), [](char c) { return c >= '0' && c <= '9'; });
      if (digitsOnly) return {std::string(src.substr(0, at)), {sizeNumber(w), sizeNumber(h)}};
    }
  }
  return {std::string(src), {}};
}

// Whether an address must go in angle brackets to stay one destination: a
// blank, a parenthesis, an angle bracket or a control character would end or
// break the bare form.
bool needsBrackets(std::string_view url) {
  if (url.empty()) return true;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == ' ' || c == '(' || c == ')' || c == '<' || c == '>') return true;
  }
  return false;
}

// Whether an address is written as it stands: nothing in it to escape,
// bracket or encode.
bool isPlainAddress(std::string_view url) {
  return !needsBrackets(url) && std::none_of(url.begin(), url.end(), [](char c) {
    return c == '\\' || c == '&' || c == '$' || c == '(' || c == '[' || c == '\r' || c == '\n';
  });
}

// Where md4c would see a bare web address open at `at` in a written
// destination (at its start, or after a blank or one of "*_~(["): the offset
// of the address's "." ("www.") or ":" ("http://"), 0 for none.
// `bracketed`: an address at the start follows a "<".
std::size_t webAddressAt(std::string_view body, std::size_t at, bool bracketed) {
  const bool opens = at == 0 ? !bracketed
                             : static_cast<unsigned char>(body[at - 1]) <= 0x20 ||
                                   std::string_view("*_~([").find(body[at - 1]) != std::string_view::npos;
  if (!opens) return 0;
  const auto rest = body.substr(at);
  if (rest.starts_with("www.")) return at + 3;
  for (const std::string_view scheme : {"http://", "https://", "ftp://"}) {
    if (rest.starts_with(scheme)) return at + scheme.find(':');
  }
  return 0;
}

// Whether a formula's opening ("\\(", "( ", "\\ce{"…) stands at `at`; its
// closing may come in the text after the link.
bool opensFormula(std::string_view s, std::size_t at) {
  static constexpr std::array<std::string_view, 6> kOpenings = {"\\(", "\\[", "\\ce{", "\\pu{", "( ", "[ "};
  return std::any_of(kOpenings.begin(), kOpenings.end(), [&](std::string_view o) { return s.substr(at, o.size()) == o; });
}

// A link destination that md4c reads back as it was. The maths reader keeps
// backslashes inside a formula, and a formula opened in the destination may
// close in the text after it: an address that would hold an opening has its
// formula signs percent-encoded instead (the same address to a browser).
// `markers`: as in `destinationBody` (an image's line holds no markers).
// `size`: a picture's size suffix (" =WxH"), written after the address; the
// reader puts a sized address in brackets itself where it can tell its end.
// `after`: what is written right after the link's ")": text or markers, a
// hard break, or neither.
enum class AfterLink { other, lineBreak, text };
void writeDestination(std::string_view url, std::string& out, bool markers = true, std::string_view size = {},
                      AfterLink after = AfterLink::other) {
  const bool sized = !size.empty();
  // A line break cannot stand in a destination: it is left out, before the
  // form is chosen.
  std::string unbroken;
  if (url.find('\n') != std::string_view::npos || url.find('\r') != std::string_view::npos) {
    unbroken = url;
    std::erase_if(unbroken, [](char c) { return c == '\r' || c == '\n'; });
    url = unbroken;
  }
  bool bracket = sized || needsBrackets(url);
  auto body = destinationBody(url, bracket, markers);
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (!SheetContentLatexInlineSyntax::mayStartWith(body[i]) ||
        (!opensFormula(body, i) && !SheetContentLatexInlineSyntax::matchAt(body, i))) {
      continue;
    }
    std::string encoded;
    for (const char c : url) {
      if (c == '(' || c == ')' || c == '[' || c == ']' || c == '\\' || c == '$') {
        encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
      } else {
        encoded += c;
      }
    }
    // Without its parentheses the address may need no brackets any more.
    bracket = sized || needsBrackets(encoded);
    body = destinationBody(encoded, bracket, markers);
    break;
  }
  if (after != AfterLink::other) {
    // md4c 0.4 reads a web address opening in a destination on past the
    // link's ")" into the text after it, and markers there are lost. One
    // opening the bare form goes in brackets (none opens after a "<");
    // further in, its "." or ":" is written as a reference, also where a
    // hard break comes right after the ")": md4c then writes the break out
    // again as text.
    // (Bracketing changes no escape: a bare address holds no "<" or ">".)
    if (after == AfterLink::text && !bracket && webAddressAt(body, 0, false) != 0) bracket = true;
    for (std::size_t i = 1; i < body.size(); ++i) {
      const char c = body[i];
      if (c != 'w' && c != 'h' && c != 'f') continue;
      if (const auto sign = webAddressAt(body, i, bracket); sign != 0) {
        body.replace(sign, 1, body[sign] == '.' ? "&#46;" : "&#58;");
      }
    }
  }
  // On an image's line the reader tries its sized-picture rule on the bare
  // form, and trims the address it finds: a sized address it would not
  // bracket whole, or any it would trim, takes its brackets here.
  bool open = bracket && !sized;
  if (!markers) {
    const auto bare = "![](" + body + std::string(size) + ")";
    const auto read = SheetContentSheetImageStorage::sizedImageAt(bare, 0);
    const bool readWhole =
        read && read->end == bare.size() && read->destination.size() == body.size() + size.size();
    if (sized) {
      open = !readWhole;
    } else if (read && !readWhole) {
      open = true;
    }
  }
  if (open) out += '<';
  out += body;
  out += size;
  if (open) out += '>';
}

std::size_t longestRun(std::string_view s, char c) {
  std::size_t best = 0;
  std::size_t run = 0;
  for (const char x : s) {
    run = x == c ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

bool isEmphasis(AttributionKind kind) {
  return kind == AttributionKind::bold || kind == AttributionKind::italics || kind == AttributionKind::strikethrough;
}

std::string_view markerOf(AttributionKind kind) {
  switch (kind) {
    case AttributionKind::bold: return "**";
    case AttributionKind::italics: return "*";
    case AttributionKind::underline: return kNotSign;
    case AttributionKind::strikethrough: return "~";
    default: return {};
  }
}

// The numeric reference of an ASCII sign.
std::string numericReference(char c) { return "&#" + std::to_string(static_cast<int>(c)) + ";"; }

// A formula in the "$" form, for a tree that does not hold the written form.
void writeFormula(std::string_view formula, bool display, std::string& out) {
  const std::string_view delimiter = display ? "$$" : "$";
  out += delimiter;
  out += formula;
  out += delimiter;
}

// Whether the line of `s` starting at `at` is a display formula of its own
// ("\\[…\\]") as the reader takes it. White space around it is written as
// references (see `InlineWriter::escapeTrimmedSpace`), so only the line as it
// stands counts.
bool isDisplayLine(std::string_view s, std::size_t at) {
  if (at + 4 > s.size() || s[at] != '\\' || s[at + 1] != '[') return false;
  const auto end = std::min(s.find('\n', at), s.size());
  return end - at >= 4 && s[end - 1] == ']' && s[end - 2] == '\\';
}

// Whether the line of `s` ending with the line feed at `at` is one.
bool endsDisplayLine(std::string_view s, std::size_t at) {
  if (at < 4 || s[at - 1] != ']' || s[at - 2] != '\\') return false;
  const auto lineStart = s.rfind('\n', at - 1);
  return isDisplayLine(s, lineStart == std::string_view::npos ? 0 : lineStart + 1);
}

// The numeric reference of the character at `at`, and its length in bytes.
std::pair<std::string, std::size_t> characterReference(std::string_view s, std::size_t at) {
  UChar32 cp = 0;
  auto i = static_cast<std::int32_t>(at);
  U8_NEXT(s.data(), i, static_cast<std::int32_t>(s.size()), cp);
  if (cp < 0) return {std::string(1, s[at]), 1};
  return {"&#" + std::to_string(cp) + ";", static_cast<std::size_t>(i) - at};
}

// Where the block break starting with the line feed at `at` ends, when there
// is one between two lines of text: an empty line, or in a body paragraph
// (`body`) a line feed next to a line the reader takes for a display formula.
// `at` when there is none.
std::size_t blockBreakEnd(std::string_view s, std::size_t at, bool body) {
  std::size_t end = at;
  while (end < s.size() && s[end] == '\n') ++end;
  if (at == 0 || end == s.size()) return at;
  if (end - at > 1) return end;
  return body && (isDisplayLine(s, end) || endsDisplayLine(s, at)) ? end : at;
}

// A line the spacer normalisation takes for a block of one line (a rule, a
// table row, a picture) once it is trimmed of white space.
bool isSingleLineBlock(std::string_view line) {
  static const sheet_content_regex::Regex image(R"(^!\[[^\]]*\]\([^)]+\)\s*$)");
  const auto t = text::trim(line);
  if (t.empty()) return false;
  if (t == "---" || t == "***" || t == "___") return true;
  if (t.front() == '|' && t.back() == '|') return true;
  return image.search(t);
}

// Where the piece of a body paragraph's text starting at `at` ends, when the
// piece is all white space: written as a block of its own (the writer makes
// a block break around it), it would read back as a spacer, an empty
// paragraph.
std::optional<std::size_t> blankPieceEnd(std::string_view s, std::size_t at) {
  // Most pieces are let go on their first byte.
  if (at < s.size() && static_cast<unsigned char>(s[at]) < 0x80 && !isSpace(s[at])) return std::nullopt;
  auto end = s.find('\n', at);
  while (end != std::string_view::npos && blockBreakEnd(s, end, true) == end) end = s.find('\n', end + 1);
  if (end == std::string_view::npos) end = s.size();
  if (end == at || !SheetContentMarkdownDocument::isSpacerParagraphText(s.substr(at, end - at))) return std::nullopt;
  return end;
}

// Writes attributed text as inline Markdown: spans as nested markers, each LF
// as a hard break followed by `continuation` (an empty line as a block
// break), every line opening made safe, formulas left as typed. One writer
// serves a whole document: its work lists keep their memory between texts.
class InlineWriter {
 public:
  explicit InlineWriter(std::string& out) : _out(out) {}

  void write(const AttributedText& attributed, std::string_view continuation = {}) {
    begin(attributed.text(), continuation);
    collectSpans(attributed);
    run();
  }

  // A body paragraph's text: a piece of white space between empty lines is
  // written as the spacer it will read back as, a line that reads as a
  // display formula as the block of its own it will read back as.
  void writeBody(const AttributedText& attributed) {
    begin(attributed.text(), {});
    _body = true;
    collectSpans(attributed);
    run();
  }

  // A list item's text: a task's box opening it would make the item a task.
  void writeItem(const AttributedText& attributed, std::string_view continuation) {
    begin(attributed.text(), continuation);
    _item = true;
    collectSpans(attributed);
    run();
  }

  // Text without spans.
  void writePlain(std::string_view text, std::string_view continuation = {}) {
    begin(text, continuation);
    run();
  }

  // Text without spans that a "]" follows (an image's alternative text).
  void writeBracketed(std::string_view text) {
    begin(text, {});
    _markerFollows = true;
    _noFormulas = true;
    run();
  }

 private:
  void begin(std::string_view text, std::string_view continuation) {
    _s = text;
    _continuation = continuation;
    _spans.clear();
    _strayOpeners.clear();
    _body = false;
    _item = false;
    _markerFollows = false;
    _noFormulas = false;
  }

  // Emphasis whose markers Markdown would not read as such (a marker between
  // a letter and a sign, a closing marker run into an opening one) would come
  // back as literal signs: such spans are left out and the text written again.
  void run() {
    prepare();
    const auto start = _out.size();
    _start = start;
    for (;;) {
      writeOnce();
      if (!_blankCuts.empty() && cutAtBlanks()) {
        // Emphasis closed or opened again next to a blank would read back
        // holding it, or not at all: it is cut there, as every span is cut
        // to its text.
        _out.resize(start);
        _strayOpeners.clear();
        prepare();
        continue;
      }
      const auto& unreadable = unreadableEmphasis(start);
      if (unreadable.empty()) {
        // A formula opener left as it is must not start a formula over the
        // markers and escapes written after it; if it does, it is escaped.
        const auto written = std::string_view(_out).substr(start);
        const auto before = _strayOpeners.size();
        for (const auto& [at, index] : _rawOpeners) {
          if (SheetContentLatexInlineSyntax::matchAt(written, at - start)) _strayOpeners.push_back(index);
        }
        // A formula written as typed must read back as itself, not run on
        // over the markers written after it.
        for (std::size_t k = 0; k < _formulas.size(); ++k) {
          const auto [from, to] = _formulas[k];
          const auto match = SheetContentLatexInlineSyntax::matchAt(written, from - start);
          if (!match || match->length != to - from) _strayOpeners.push_back(_formulaOpeners[k]);
        }
        if (_strayOpeners.size() == before) {
          keepOutOfDefinitions();
          return;
        }
        std::sort(_strayOpeners.begin(), _strayOpeners.end());
        _out.resize(start);
        prepare();
        continue;
      }
      _out.resize(start);
      std::size_t kept = 0;
      for (std::size_t i = 0; i < _spans.size(); ++i) {
        if (!std::binary_search(unreadable.begin(), unreadable.end(), i)) _spans[kept++] = _spans[i];
      }
      _spans.resize(kept);
      // Parts cut where a span now left out crossed them are whole again.
      rejoinEmphasis();
      // The openers escaped for markers now left out are found again: the
      // text is written as a text without those spans would be.
      _strayOpeners.clear();
      prepare();
    }
  }

  struct Span {
    Attribution attribution;
    std::size_t begin;
    std::size_t end;
  };

  // An emphasis marker as written: where in the output, and of which span.
  struct Marker {
    std::size_t at;
    std::size_t length;
    std::size_t span;
    bool opening;
  };

  void prepare() {
    _boundaries.clear();
    for (const auto& span : _spans) {
      _boundaries.push_back(span.begin);
      _boundaries.push_back(span.end);
    }
    std::sort(_boundaries.begin(), _boundaries.end());
    _lookalikeOpeners.clear();
    _underscoreRun = {};
    findFormulaLookalikes();
    // Found per underscore, not in order: looked up by binary search.
    if (_lookalikeOpeners.size() > 1) {
      std::sort(_lookalikeOpeners.begin(), _lookalikeOpeners.end());
      _lookalikeOpeners.erase(std::unique(_lookalikeOpeners.begin(), _lookalikeOpeners.end()), _lookalikeOpeners.end());
    }
    _markers.clear();
    _blankCuts.clear();
    _formulas.clear();
    _formulaOpeners.clear();
    _rawOpeners.clear();
    _open.clear();
    _lineStart = true;
    _markerEnd = std::string::npos;
    _linkTextStart = std::string::npos;
    _referenceAt = std::string::npos;
    _hasReturn = _s.find('\r') != std::string_view::npos;
  }

  enum class Side { blank, sign, other, unsure };

  // How Markdown's flanking rules see the output character ending (before)
  // or starting (after) at `at`; outside the written text is a blank.
  Side sideAt(std::size_t at, bool before, std::size_t start) const {
    if (before ? at <= start : at >= _out.size()) return Side::blank;
    const std::size_t byte = before ? at - 1 : at;
    // A formula stands for one placeholder character to the parser.
    const auto formula = std::upper_bound(_formulas.begin(), _formulas.end(), byte,
                                          [](std::size_t b, const auto& range) { return b < range.first; });
    if (formula != _formulas.begin() && std::prev(formula)->second > byte) return Side::other;
    const auto c = static_cast<unsigned char>(_out[byte]);
    if (isSpace(static_cast<char>(c))) return Side::blank;
    if (c < 0x80) return isAsciiPunctuation(static_cast<char>(c)) ? Side::sign : Side::other;
    std::size_t lead = byte;
    if (before) {
      while (lead > start && (static_cast<unsigned char>(_out[lead]) & 0xC0) == 0x80) --lead;
    }
    return unicodeSide(std::string_view(_out).substr(lead));
  }

  // Beyond ASCII the parser takes Unicode's punctuation for signs and its
  // space separators for blanks: the character `s` starts with.
  static Side unicodeSide(std::string_view s) {
    UChar32 cp = 0;
    std::int32_t i = 0;
    U8_NEXT(s.data(), i, static_cast<std::int32_t>(s.size()), cp);
    if (cp < 0) return Side::unsure;
    // md4c 0.4's tables are Unicode 13's: a character added since is neither
    // a sign nor a blank to it.
    UVersionInfo age;
    u_charAge(cp, age);
    if (age[0] > 13) return Side::other;
    const auto mask = U_GET_GC_MASK(cp);
    if ((mask & U_GC_P_MASK) != 0) return Side::sign;
    if ((mask & U_GC_ZS_MASK) != 0) return Side::blank;
    return Side::other;
  }

  // The spans (indices, sorted) whose markers would not read back.
  const std::vector<std::size_t>& unreadableEmphasis(std::size_t start) {
    auto& out = _unreadable;
    out.clear();
    auto& unclosed = _unclosed;  // opening markers not closed yet, in order
    unclosed.clear();
    for (std::size_t k = 0; k < _markers.size();) {
      // One run: markers of one sign written back to back.
      const char sign = _out[_markers[k].at];
      std::size_t end = k + 1;
      while (end < _markers.size() && _markers[end].at == _markers[end - 1].at + _markers[end - 1].length &&
             _out[_markers[end].at] == sign) {
        ++end;
      }
      bool opens = false;
      bool closes = false;
      for (std::size_t j = k; j < end; ++j) (_markers[j].opening ? opens : closes) = true;
      const auto runEnd = _markers[end - 1].at + _markers[end - 1].length;
      const auto before = sideAt(_markers[k].at, true, start);
      const auto after = sideAt(runEnd, false, start);
      const bool unsure = before == Side::unsure || after == Side::unsure;
      const bool leftFlanking = after != Side::blank && (after != Side::sign || before == Side::blank || before == Side::sign);
      const bool rightFlanking = before != Side::blank && (before != Side::sign || after == Side::blank || after == Side::sign);
      // A run that can open and close is read as a closer first: it closes an
      // unclosed marker of its sign written before it when the "rule of 3"
      // lets it (the runs' lengths adding up to no multiple of 3, or both
      // multiples), and between two signs the reader lets it whatever the
      // lengths. Such a run cannot open.
      const auto runLength = runEnd - _markers[k].at;
      const bool closesEarlier =
          leftFlanking && rightFlanking &&
          std::any_of(unclosed.begin(), unclosed.end(), [&](const Unclosed& u) {
            return u.sign == sign && ((before == Side::sign && after == Side::sign) ||
                                      (u.runLength + runLength) % 3 != 0 ||
                                      (u.runLength % 3 == 0 && runLength % 3 == 0));
          });
      for (std::size_t j = k; j < end; ++j) {
        const auto& m = _markers[j];
        bool bad = m.opening ? !leftFlanking || closesEarlier : !rightFlanking;
        if (opens && closes) bad = m.opening;  // a closing run going into an opening one
        if (bad || unsure) out.push_back(m.span);
      }
      for (std::size_t j = k; j < end; ++j) {
        const auto& m = _markers[j];
        if (m.opening) {
          unclosed.push_back({sign, runLength, m.span});
        } else {
          const auto it = std::find_if(unclosed.rbegin(), unclosed.rend(), [&](const Unclosed& u) { return u.span == m.span; });
          if (it != unclosed.rend()) unclosed.erase(std::next(it).base());
        }
      }
      k = end;
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }

  void writeOnce() {
    auto& cuts = _cuts;  // kept between passes: no allocation after the first
    cuts.assign({0, _s.size()});
    for (const auto& span : _spans) {
      cuts.push_back(span.begin);
      cuts.push_back(span.end);
    }
    for (auto i = _s.find('\n'); i != std::string_view::npos; i = _s.find('\n', i + 1)) {
      cuts.push_back(i);
      cuts.push_back(i + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    bool pieceStart = true;  // at the text's start or right after an empty line
    _pieceStarts.clear();
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const auto from = cuts[k];
      const auto to = cuts[k + 1];
      const bool atPieceStart = std::exchange(pieceStart, false);
      if (atPieceStart) _pieceStarts.push_back(_out.size());
      if (atPieceStart && _body) {
        if (const auto end = blankPieceEnd(_s, from)) {
          _out += text::kNoBreakSpace;
          while (k + 1 < cuts.size() && cuts[k + 1] < *end) ++k;
          continue;
        }
      }
      if (_s[from] == '\n') {
        const auto runEnd = blockBreakEnd(from);
        if (runEnd > from) {
          // An empty line cannot be a hard break: the lines around it are
          // written as blocks of their own, every span closed in between.
          closeAbove(0, from);
          _out += "\n\n";
          _out += _continuation;
          _lineStart = true;
          pieceStart = true;
          while (k + 1 < cuts.size() && cuts[k + 1] < runEnd) ++k;
          continue;
        }
        closeAbove(keptOverBreak(from), from);
        _out += "  \n";
        _out += _continuation;
        _lineStart = true;
        continue;
      }
      auto& active = _active;
      active.clear();
      for (const auto& span : _spans) {
        if (span.begin <= from && from < span.end) active.push_back(&span);
      }
      arrange(active, from);
      writeRun(from, to);
    }
    closeAbove(0, _s.size());
  }

  // A paragraph opening with a link whose text holds a "]" (in code: one in
  // text is escaped) right before a ":" reads as a link reference definition,
  // and its text is lost. An empty link before it, which reads as nothing,
  // makes the opening no definition.
  void keepOutOfDefinitions() {
    for (auto k = _pieceStarts.size(); k-- > 0;) {
      const auto at = _pieceStarts[k];
      if (at >= _out.size() || _out[at] != '[') continue;
      auto q = at + 1;
      while (q < _out.size() && _out[q] != ']') {
        q += _out[q] == '\\' && q + 1 < _out.size() && isAsciiPunctuation(_out[q + 1]) ? 2 : 1;
      }
      if (q + 1 < _out.size() && _out[q + 1] == ':') _out.insert(at, "[](<>)");
    }
  }

  std::size_t blockBreakEnd(std::size_t at) const { return sheet_content_markdown_document_detail::blockBreakEnd(_s, at, _body); }

  // How many open markers stay open over the line break at `at`: those of
  // spans that go on past it, up to the first that does not (code, which
  // cannot hold a break, closes).
  std::size_t keptOverBreak(std::size_t at) const {
    std::size_t keep = 0;
    while (keep < _open.size() && _open[keep]->attribution.kind != AttributionKind::code &&
           _open[keep]->begin <= at && at < _open[keep]->end) {
      ++keep;
    }
    return keep;
  }

  // Whether markers are written at the line feed at `at`: spans closed there.
  bool closesAtBreak(std::size_t at) const {
    return !_open.empty() && (blockBreakEnd(at) > at || keptOverBreak(at) < _open.size());
  }

  // The parser takes fences of at most 32 backticks: code needing a longer
  // one is written as text.
  static bool writableAsCode(std::string_view code) { return longestRun(code, '`') < 32; }

  // Whether the byte at `at` lies in a code span of the text that is written
  // as code (its part on the line of `at`).
  bool inCode(const AttributedText& attributed, const tk::detail::Utf16Index& index, std::size_t at) const {
    return std::any_of(attributed.spans().begin(), attributed.spans().end(), [&](const auto& span) {
      if (span.attribution.kind != AttributionKind::code) return false;
      const auto begin = static_cast<std::size_t>(index.byteAt(span.start));
      const auto end = static_cast<std::size_t>(index.byteAt(span.end));
      if (at < begin || at >= end || _s[at] == '\n') return false;
      const auto lineStart = _s.rfind('\n', at);
      const auto from = lineStart == std::string_view::npos || lineStart < begin ? begin : lineStart + 1;
      const auto to = std::min(end, std::min(_s.find('\n', at), _s.size()));
      return writableAsCode(_s.substr(from, to - from));
    });
  }

  void collectSpans(const AttributedText& attributed) {
    if (attributed.spans().empty()) return;
    const tk::detail::Utf16Index index(_s);
    for (const auto& span : attributed.spans()) {
      auto begin = static_cast<std::size_t>(index.byteAt(span.start));
      auto end = static_cast<std::size_t>(index.byteAt(span.end));
      const auto kind = span.attribution.kind;
      if (kind == AttributionKind::code) {
        // A code span is cut at each line break, which it cannot hold.
        auto from = begin;
        for (auto i = begin; i <= end; ++i) {
          if (i == end || _s[i] == '\n') {
            if (from < i && writableAsCode(_s.substr(from, i - from))) _spans.push_back({span.attribution, from, i});
            from = i + 1;
          }
        }
        continue;
      }
      // An empty line closes every span: each block's part is a span of its
      // own, so that markers are ordered by what the reader sees. Line feeds
      // at either end are written outside the markers (they close before a
      // break and open after it), and emphasis markers next to white space
      // do not count as markers: each part is cut to its text.
      const bool emphasis = isEmphasis(kind);
      auto from = begin;
      for (auto i = begin; i <= end; ++i) {
        const auto breakEnd = i < end && _s[i] == '\n' ? blockBreakEnd(i) : i;
        if (i < end && breakEnd == i) continue;
        auto first = from;
        auto last = i;
        // A blank in code is no blank next to the marker: the code's
        // backtick stands between them.
        const auto trimmed = [&](std::size_t at) {
          return emphasis ? isSpace(_s[at]) && (_s[at] == '\n' || !inCode(attributed, index, at)) : _s[at] == '\n';
        };
        while (first < last && trimmed(first)) ++first;
        while (last > first && trimmed(last - 1)) --last;
        if (first < last) _spans.push_back({span.attribution, first, last});
        from = breakEnd;
        if (breakEnd > i) i = breakEnd - 1;
      }
    }
    dropOuterLinks();
    nestEmphasis();
  }

  // Markdown holds no link inside a link: the reader keeps the inner one and
  // reads the outer one's markers as text. A link around another is left
  // out; of links over the same text, the last one is kept; of two that
  // cross, the first ends where the second begins.
  void dropOuterLinks() {
    const auto isLink = [](const Span& s) { return s.attribution.kind == AttributionKind::link; };
    if (std::count_if(_spans.begin(), _spans.end(), isLink) < 2) return;
    const auto holdsAnother = [&](const Span& outer) {
      return std::any_of(_spans.begin(), _spans.end(), [&](const Span& inner) {
        return isLink(inner) && &inner != &outer && outer.begin <= inner.begin && inner.end <= outer.end &&
               (outer.begin != inner.begin || outer.end != inner.end || &outer < &inner);
      });
    };
    std::vector<Span> kept;
    kept.reserve(_spans.size());
    for (const auto& span : _spans) {
      if (!isLink(span) || !holdsAnother(span)) kept.push_back(span);
    }
    _spans = std::move(kept);
    // None holds another now: ordered by start, they are ordered by end too.
    std::vector<Span*> links;
    for (auto& span : _spans) {
      if (isLink(span)) links.push_back(&span);
    }
    std::stable_sort(links.begin(), links.end(), [](const Span* a, const Span* b) { return a->begin < b->begin; });
    for (std::size_t k = 0; k + 1 < links.size(); ++k) links[k]->end = std::min(links[k]->end, links[k + 1]->begin);
    // Touching links whose addresses are written alike (line breaks left out,
    // formula signs percent-encoded) read back as one link: written as one.
    bool joined = false;
    std::string written;
    std::string next;
    for (std::size_t k = 0, into = 0; k + 1 < links.size(); ++k) {
      auto& a = *links[into];
      auto& b = *links[k + 1];
      bool alike = a.end == b.begin && a.attribution.url == b.attribution.url;
      if (!alike && a.end == b.begin) {
        written.clear();
        next.clear();
        writeDestination(a.attribution.url, written);
        writeDestination(b.attribution.url, next);
        alike = written == next;
      }
      if (!alike) {
        into = k + 1;
        continue;
      }
      a.end = b.end;
      b.begin = b.end = std::string::npos;
      joined = true;
    }
    if (joined) std::erase_if(_spans, [](const Span& s) { return s.begin == std::string::npos; });
  }

  // Emphasis parts of one kind that touch are joined, and cut again only
  // where the spans left cross them.
  void rejoinEmphasis() {
    std::stable_sort(_spans.begin(), _spans.end(), [](const Span& a, const Span& b) {
      if (isEmphasis(a.attribution.kind) != isEmphasis(b.attribution.kind)) return isEmphasis(b.attribution.kind);
      if (!isEmphasis(a.attribution.kind)) return false;
      if (a.attribution.kind != b.attribution.kind) return a.attribution.kind < b.attribution.kind;
      return a.begin < b.begin;
    });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < _spans.size(); ++i) {
      if (kept > 0 && isEmphasis(_spans[i].attribution.kind) && _spans[kept - 1].attribution.kind == _spans[i].attribution.kind &&
          _spans[kept - 1].end == _spans[i].begin) {
        _spans[kept - 1].end = _spans[i].end;
      } else {
        _spans[kept++] = _spans[i];
      }
    }
    _spans.resize(kept);
    // A part left alone may now open or end on white space, which the
    // emphasis of a text without the spans left out would not: it is cut to
    // its text, as `collectSpans` cuts every span.
    trimEmphasis();
    nestEmphasis();
  }

  // Emphasis cut to its text: no blank outside code at either end.
  void trimEmphasis() {
    for (auto& span : _spans) {
      if (!isEmphasis(span.attribution.kind)) continue;
      while (span.begin < span.end && blankOutsideCode(span.begin)) ++span.begin;
      while (span.end > span.begin && blankOutsideCode(span.end - 1)) --span.end;
    }
    std::erase_if(_spans, [](const Span& span) { return span.begin == span.end; });
  }

  bool blankOutsideCode(std::size_t at) const {
    return isSpace(_s[at]) && (_s[at] == '\n' || std::none_of(_spans.begin(), _spans.end(), [at](const Span& c) {
                                 return c.attribution.kind == AttributionKind::code && c.begin <= at && at < c.end;
                               }));
  }

  // Where emphasis closes before its end or opens again after its start
  // (at a break, or with a span below it), next to a blank.
  void noteBlankCut(const Span& span, std::size_t at, bool opening) {
    if (opening ? at >= _s.size() : at == 0) return;
    const auto next = opening ? at : at - 1;
    if (_s[next] != '\n' && blankOutsideCode(next)) _blankCuts.push_back({spanIndex(span), at});
  }

  // Each span noted is cut in parts where it closed or opened next to a
  // blank, and the parts are cut to their text. Whether any was cut.
  bool cutAtBlanks() {
    std::sort(_blankCuts.begin(), _blankCuts.end());
    _blankCuts.erase(std::unique(_blankCuts.begin(), _blankCuts.end()), _blankCuts.end());
    bool cut = false;
    for (auto at = _blankCuts.rbegin(); at != _blankCuts.rend(); ++at) {
      auto& span = _spans[at->first];
      if (at->second <= span.begin || at->second >= span.end) continue;
      Span tail{span.attribution, at->second, span.end};
      span.end = at->second;
      _spans.push_back(tail);
      cut = true;
    }
    if (cut) trimEmphasis();
    return cut;
  }

  // Emphasis spans that cross (bold from a to c, italics from b to d) are cut
  // where the first ends, so that each marker pair nests in the other. An
  // underline or a link around an emphasis's start closes it at its own end
  // and the writer opens it again there: it is cut there too, so that its
  // part after that nests with the spans opening there as the reader will
  // see it (their touching parts read back as one span).
  void nestEmphasis() {
    const auto emphasis =
        std::count_if(_spans.begin(), _spans.end(), [](const Span& s) { return isEmphasis(s.attribution.kind); });
    const auto around = [](const Span& s) {
      return !isEmphasis(s.attribution.kind) && s.attribution.kind != AttributionKind::code;
    };
    if (emphasis == 0 || (emphasis == 1 && std::none_of(_spans.begin(), _spans.end(), around))) return;
    // Nothing is cut unless an emphasis opens inside a span that ends before
    // it does; most texts have a few spans, which are checked pairwise.
    if (_spans.size() <= 32) {
      const auto crossed = [&](const Span& e) {
        return isEmphasis(e.attribution.kind) && std::any_of(_spans.begin(), _spans.end(), [&](const Span& s) {
                 return (isEmphasis(s.attribution.kind) || around(s)) && s.begin < e.begin && e.begin < s.end &&
                        s.end < e.end;
               });
      };
      if (std::none_of(_spans.begin(), _spans.end(), crossed)) return;
    }
    // Begin, then the longer first (of two spans opening together the one
    // ending later is the outer one, as the writer opens them), then index
    // in `pieces`.
    using Item = std::tuple<std::size_t, std::size_t, std::size_t>;
    const auto item = [](const Span& span, std::size_t index) {
      return Item(span.begin, std::numeric_limits<std::size_t>::max() - span.end, index);
    };
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    std::vector<Span> out;
    for (std::size_t i = 0; i < _spans.size(); ++i) {
      if (isEmphasis(_spans[i].attribution.kind) || around(_spans[i])) queue.push(item(_spans[i], i));
      if (!isEmphasis(_spans[i].attribution.kind)) out.push_back(_spans[i]);
    }
    std::vector<Span> pieces(_spans);  // grows with the cut-off parts
    std::vector<std::size_t> stack;     // ends of the spans around, outermost first
    std::vector<Span> nested;
    while (!queue.empty()) {
      const auto [begin, longer, index] = queue.top();
      queue.pop();
      auto span = pieces[index];
      while (!stack.empty() && stack.back() <= begin) stack.pop_back();
      if (!isEmphasis(span.attribution.kind)) {
        // Written whole; past a span below that ends first it is opened again
        // at once, and what opens inside it after that nests in that part.
        if (!stack.empty() && span.end > stack.back()) {
          pieces.push_back({span.attribution, stack.back(), span.end});
          queue.push(item(pieces.back(), pieces.size() - 1));
          span.end = stack.back();
        }
        stack.push_back(span.end);
        continue;
      }
      if (!stack.empty() && span.end > stack.back()) {
        // The part after the cut opens after the blanks there, cut to its
        // text as every span is: a marker before a blank would not open.
        auto from = stack.back();
        while (from < span.end && blankOutsideCode(from)) ++from;
        if (from < span.end) {
          pieces.push_back({span.attribution, from, span.end});
          queue.push(item(pieces.back(), pieces.size() - 1));
        }
        // The part before it ends before the blanks there (an underline's or
        // a link's end can follow one).
        span.end = stack.back();
        while (span.end > span.begin && blankOutsideCode(span.end - 1)) --span.end;
      }
      stack.push_back(span.end);
      nested.push_back(span);
    }
    out.insert(out.end(), nested.begin(), nested.end());
    _spans = std::move(out);
  }

  // An "_" that must be escaped turns the character after a formula-like run
  // ("$a$_", "( a )_") from a word character into "&", which would make the run
  // a formula when read back; the run's opening sign is escaped instead. Only
  // the last few openers of a line are tried, which keeps this linear.
  void findFormulaLookalikes() {
    static constexpr std::string_view closers = "$)]}";
    if (_s.find('_') == std::string_view::npos) return;
    std::size_t lineStart = 0;
    auto& openers = _openers;
    openers.clear();
    for (std::size_t i = 0; i < _s.size(); ++i) {
      const char c = _s[i];
      if (c == '\n') {
        lineStart = i + 1;
        openers.clear();
        continue;
      }
      if (c != '_' || i == 0 || _s[i - 1] == '_' || closers.find(_s[i - 1]) == std::string_view::npos) {
        if (SheetContentLatexInlineSyntax::mayStartWith(c)) {
          if (openers.size() == 16) openers.erase(openers.begin());
          openers.push_back(i);
        }
        continue;
      }
      // After a marker the run is no formula's neighbour. After a closing
      // sign the run can open unless a blank follows it.
      if (isBoundary(i)) continue;
      std::size_t end = i + 1;
      while (end < _s.size() && _s[end] == '_' && !isBoundary(end)) ++end;
      if (!isBoundary(end) && writtenSideAt(end, std::min(_s.find('\n', i), _s.size())) == Side::blank) continue;
      std::string line(_s.substr(lineStart, i - lineStart));
      line += ' ';
      for (auto it = openers.rbegin(); it != openers.rend(); ++it) {
        const auto match = SheetContentLatexInlineSyntax::matchAt(line, *it - lineStart);
        if (match && *it + match->length == i) {
          _lookalikeOpeners.push_back(*it);
          break;
        }
      }
    }
  }

  bool isBoundary(std::size_t at) const { return std::binary_search(_boundaries.begin(), _boundaries.end(), at); }

  // Whether a run of "_" between these neighbours can open emphasis, as
  // CommonMark decides it; one that can only close is harmless once every
  // opener is escaped.
  static bool underscoreCanOpen(Side before, Side after) {
    if (before == Side::unsure || after == Side::unsure) return true;
    const bool left = after != Side::blank && (after != Side::sign || before == Side::blank || before == Side::sign);
    const bool right = before != Side::blank && (before != Side::sign || after == Side::blank || after == Side::sign);
    return left && (!right || before == Side::sign);
  }

  // How the text's character at `at` (in a segment ending at `to`) looks to
  // the flanking rules once written: an escaped one starts with "&", a sign;
  // a formula is a placeholder letter.
  Side writtenSideAt(std::size_t at, std::size_t to) const {
    if (at >= to || _s[at] == '\n') return Side::blank;
    const char c = _s[at];
    if (SheetContentLatexInlineSyntax::mayStartWith(c)) {
      if (std::binary_search(_lookalikeOpeners.begin(), _lookalikeOpeners.end(), at) ||
          std::binary_search(_strayOpeners.begin(), _strayOpeners.end(), at)) {
        return Side::sign;
      }
      if (SheetContentLatexInlineSyntax::matchAt(_s.substr(0, to), at)) return Side::other;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
      std::string written;
      writeTextChar(_s.substr(0, to), at, written);
      if (written.front() == '&' || isAsciiPunctuation(c)) return Side::sign;
      return isSpace(c) ? Side::blank : Side::other;
    }
    if (_s.substr(at, kNotSign.size()) == kNotSign) return Side::sign;  // written as a reference
    return unicodeSide(_s.substr(at));
  }

  // Whether the run of "_" starting at `at` (up to the next marker) can open
  // emphasis once written, judged on what is written before it and on how
  // the character after it is written. A marker next to it is punctuation.
  bool underscoreNeedsEscape(std::size_t at, std::size_t to) {
    if (at >= _underscoreRun.begin && at < _underscoreRun.end) return _underscoreRun.escape;
    std::size_t end = at + 1;
    while (end < to && _s[end] == '_') ++end;
    // Markers stand where spans begin and end, and also where a break closes
    // spans and they open again: right before the run, or right after it at
    // a line's end.
    const bool markerBefore = isBoundary(at) || _out.size() == _markerEnd;
    const bool markerAfter = end == to && (isBoundary(end) || (to < _s.size() && _s[to] == '\n' && closesAtBreak(to)));
    const bool escape =
        markerBefore || markerAfter || underscoreCanOpen(sideAt(_out.size(), true, _start), writtenSideAt(end, to));
    _underscoreRun = {at, end, escape};
    return escape;
  }

  // Keeps the open markers that stay active, closes the others (and all above
  // them), then opens the new ones: longer spans outside, code innermost.
  void arrange(const std::vector<const Span*>& active, std::size_t at) {
    std::size_t keep = 0;
    while (keep < _open.size() && std::find(active.begin(), active.end(), _open[keep]) != active.end()) ++keep;
    auto& toOpen = _toOpen;
    toOpen.clear();
    for (const auto* span : active) {
      if (std::find(_open.begin(), _open.begin() + static_cast<std::ptrdiff_t>(keep), span) ==
          _open.begin() + static_cast<std::ptrdiff_t>(keep)) {
        toOpen.push_back(span);
      }
    }
    if (!toOpen.empty()) {
      for (std::size_t i = 0; i < keep; ++i) {
        if (_open[i]->attribution.kind == AttributionKind::code) {
          for (std::size_t j = i; j < keep; ++j) toOpen.push_back(_open[j]);
          keep = i;
          break;
        }
      }
    }
    closeAbove(keep, at, !toOpen.empty());
    // A span closes with the open ones below it: past their end it is
    // written again, so its length here ends there. Read back, the pieces
    // are spans of their own, which must nest the same way.
    std::size_t closing = _s.size();
    if (toOpen.size() > 1) {
      for (const auto* span : _open) closing = std::min(closing, span->end);
    }
    std::sort(toOpen.begin(), toOpen.end(), [closing](const Span* a, const Span* b) {
      const bool ca = a->attribution.kind == AttributionKind::code;
      const bool cb = b->attribution.kind == AttributionKind::code;
      if (ca != cb) return cb;
      const auto aEnd = std::min(a->end, closing);
      const auto bEnd = std::min(b->end, closing);
      if (aEnd != bEnd) return aEnd > bEnd;
      return a->attribution < b->attribution;
    });
    for (const auto* span : toOpen) open(*span, at);
  }

  void open(const Span& span, std::size_t at) {
    const auto kind = span.attribution.kind;
    if (kind == AttributionKind::link) {
      _out += '[';
      _linkTextStart = _out.size();
    } else if (kind == AttributionKind::code) {
      // The code written before it closes decides the fence and the blanks:
      // code is innermost, so it closes at the next cut, where some other
      // span opens or closes, or a line ends.
      const auto next = std::upper_bound(_cuts.begin(), _cuts.end(), at);
      const auto end = std::min(span.end, next == _cuts.end() ? _s.size() : *next);
      const auto content = _s.substr(at, end - at);
      _codeFence.assign(longestRun(content, '`') + 1, '`');
      _codePad = !content.empty() && (content.front() == '`' || content.back() == '`' ||
                                      (content.front() == ' ' && content.back() == ' ' &&
                                       content.find_first_not_of(' ') != std::string_view::npos));
      _out += _codeFence;
      if (_codePad) _out += ' ';
    } else {
      if (isEmphasis(kind)) {
        _markers.push_back({_out.size(), markerOf(kind).size(), spanIndex(span), true});
        if (span.begin < at) noteBlankCut(span, at, true);
      }
      _out += markerOf(kind);
    }
    _open.push_back(&span);
    _lineStart = false;
    _markerEnd = _out.size();
  }

  // Closes the open spans above `keep`; the text goes on at `at`, after the
  // markers of the spans `opening` there.
  void closeAbove(std::size_t keep, std::size_t at, bool opening = false) {
    // Whether a web address in a link's destination could run on into text
    // or markers. (A line break ending the text, or a block break, ends the
    // paragraph.)
    auto after = AfterLink::other;
    if (at < _s.size() && _s[at] == '\n') {
      if (blockBreakEnd(at) == at && _s.find_first_not_of('\n', at) != std::string::npos) after = AfterLink::lineBreak;
    } else if (at < _s.size() && !isSpace(_s[at])) {
      after = AfterLink::text;
    }
    while (_open.size() > keep) {
      const auto& span = *_open.back();
      _open.pop_back();
      const auto kind = span.attribution.kind;
      if (kind == AttributionKind::link) {
        _out += "](";
        const bool markersFollow = _open.size() > keep || opening;
        writeDestination(span.attribution.url, _out, true, {}, markersFollow ? AfterLink::text : after);
        _out += ')';
      } else if (kind == AttributionKind::code) {
        if (_codePad) _out += ' ';
        _out += _codeFence;
      } else {
        if (isEmphasis(kind)) {
          _markers.push_back({_out.size(), markerOf(kind).size(), spanIndex(span), false});
          if (span.end > at) noteBlankCut(span, at, false);
        }
        _out += markerOf(kind);
      }
      _markerEnd = _out.size();
    }
  }

  std::size_t spanIndex(const Span& span) const { return static_cast<std::size_t>(&span - _spans.data()); }

  bool inCode() const {
    return std::any_of(_open.begin(), _open.end(),
                       [](const Span* s) { return s->attribution.kind == AttributionKind::code; });
  }

  // A line that the reader would take for a display formula once it trims
  // white space other than blanks and tabs (which are written as references
  // anyway): that white space is written as references, so that the line
  // reads back as the text it is. At the line's start, the bytes written.
  std::size_t escapeTrimmedSpace(std::size_t at) {
    // ASCII blanks opening a line are escaped anyway: only a line opening
    // with "\\" or a character beyond ASCII can be one.
    const auto first = static_cast<unsigned char>(_s[at]);
    if (first < 0x80 && first != '\\') return 0;
    const auto end = std::min(_s.find('\n', at), _s.size());
    const auto line = _s.substr(at, end - at);
    if (first >= 0x80 && isSingleLineBlock(line)) {
      // Trimmed of that space, the line would look like a block of one line:
      // a spacer line written below it would be split off from the paragraph.
      const auto [reference, length] = characterReference(_s, at);
      _out += reference;
      return length;
    }
    if (line.size() < 5 || !text::isOneLineDisplayMath(line) || isDisplayLine(_s, at)) return 0;
    const auto last = line.back();
    if (last != ' ' && last != '\t' && last != ']') {
      auto lead = end - 1;
      while (lead > at && (static_cast<unsigned char>(_s[lead]) & 0xC0) == 0x80) --lead;
      _referenceAt = lead;
    }
    if (static_cast<unsigned char>(line.front()) < 0x80) return 0;  // `writeLineStart` escapes it
    const auto [reference, length] = characterReference(_s, at);
    _out += reference;
    return length;
  }

  void writeRun(std::size_t from, std::size_t to) {
    if (inCode()) {
      _out.append(_s.substr(from, to - from));
      return;
    }
    std::size_t i = from;
    while (i < to) {
      if (_lineStart) {
        _lineStart = false;
        const auto first = static_cast<unsigned char>(_s[i]);
        if (const auto used = first >= 0x80 || first == '\\' ? escapeTrimmedSpace(i) : 0; used > 0) {
          i += used;
          continue;
        }
        const auto used = writeLineStart(_s.substr(0, to), i, _out);
        if (used > 0) {
          i += used;
          continue;
        }
      }
      if (_s[i] == '\\' && i + 1 == to && (isBoundary(to) || (to == _s.size() && _markerFollows))) {
        _out += "&#92;";  // it would escape the marker that follows
        ++i;
        continue;
      }
      if (i == 0 && _item && text::opensTaskBox(_s)) {
        _out += "&#91;";  // not the "[ ]" of a task, which md4c reads before any formula
        ++i;
        continue;
      }
      if (SheetContentLatexInlineSyntax::mayStartWith(_s[i])) {
        if (_noFormulas || std::binary_search(_lookalikeOpeners.begin(), _lookalikeOpeners.end(), i) ||
            std::binary_search(_strayOpeners.begin(), _strayOpeners.end(), i)) {
          _out += numericReference(_s[i]);
          ++i;
          continue;
        }
        const auto match = SheetContentLatexInlineSyntax::matchAt(_s.substr(0, to), i);
        if (match && _hasReturn && _s.substr(i, match->length).find('\r') != std::string_view::npos) {
          // Written as typed, the carriage return would end the line: the
          // formula is no formula when read back, and its opening is text.
          _out += numericReference(_s[i]);
          ++i;
          continue;
        }
        if (match) {
          // A formula is written as typed, so the maths reader finds it again.
          _formulas.emplace_back(_out.size(), _out.size() + match->length);
          _formulaOpeners.push_back(i);
          _out.append(_s.substr(i, match->length));
          i += match->length;
          continue;
        }
        const auto at = _out.size();
        i += writeTextChar(_s, i, _out);
        if (_out.size() == at + 1) _rawOpeners.emplace_back(at, i - 1);
        continue;
      }
      if (_s[i] == '_') {
        _out += underscoreNeedsEscape(i, to) ? "&#95;" : "_";
        ++i;
        continue;
      }
      if (_s[i] == '^' && _out.size() == _linkTextStart) {
        _out += "&#94;";  // "[^" opens a footnote, which the reader keeps as text
        ++i;
        continue;
      }
      if (_s[i] == ' ' && _out.size() == _linkTextStart) {
        _out += "&#32;";  // "[ " opens a bracket formula
        ++i;
        continue;
      }
      if (_s[i] == '!' && ((i + 1 == to && startsLink(to)) || (i + 1 < to && _s[i + 1] == '['))) {
        // "!" before a link would make it a picture; before a bracket formula
        // (a "[" in text is written bare only as one) it would hide the
        // formula from the reader, which takes "![" for a picture's opening.
        _out += "&#33;";
        ++i;
        continue;
      }
      // Runs of characters that never need escaping go out in one piece; a
      // blank ending a line is left to `writeTextChar`.
      if (i == _referenceAt) {
        const auto [reference, length] = characterReference(_s, i);
        _out += reference;
        i += length;
        continue;
      }
      std::size_t plain = i;
      const auto limit = _referenceAt > i && _referenceAt < to ? _referenceAt : to;
      while (plain < limit && isPlainByte(_s[plain])) ++plain;
      if (plain > i && (plain == _s.size() || _s[plain] == '\n') && (_s[plain - 1] == ' ' || _s[plain - 1] == '\t')) {
        --plain;
      }
      if (plain > i) {
        _out.append(_s.substr(i, plain - i));
        i = plain;
        continue;
      }
      i += writeTextChar(_s, i, _out);
    }
  }

  // Whether a byte is written as it is wherever it stands (a blank aside,
  // at a line's end): not a sign the loop above or `writeTextChar` may
  // escape, not "¬"'s lead byte.
  static bool isPlainByte(char c) {
    static constexpr auto table = [] {
      std::array<bool, 256> t{};
      for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = c >= ' ' || c == '\t' || c == '\f' || c == '\v';
      for (const unsigned char c : std::string_view("*~`[]<&\\.:@_!$(\xC2")) t[c] = false;
      return t;
    }();
    return table[static_cast<unsigned char>(c)];
  }

  bool startsLink(std::size_t at) const {
    return std::any_of(_spans.begin(), _spans.end(), [at](const Span& s) {
      return s.begin == at && s.attribution.kind == AttributionKind::link;
    });
  }

  std::string_view _s;
  std::string& _out;
  std::string_view _continuation;
  std::size_t _start = 0;  // where this text's output begins
  std::vector<Span> _spans;
  std::vector<std::size_t> _cuts;
  std::vector<std::size_t> _pieceStarts;  // output offsets where a paragraph of the text opens
  std::vector<const Span*> _open;
  std::vector<std::size_t> _lookalikeOpeners;  // in text order
  std::vector<std::size_t> _strayOpeners;      // sorted: formula openers the markers would turn into formulas
  std::vector<std::pair<std::size_t, std::size_t>> _rawOpeners;  // output and text offsets of openers written as they are
  std::vector<std::size_t> _boundaries;        // where spans begin or end, sorted
  std::vector<Marker> _markers;                // emphasis markers written, in order
  std::vector<std::pair<std::size_t, std::size_t>> _formulas;  // output ranges of formulas
  std::vector<std::size_t> _formulaOpeners;                     // their text offsets
  // Work lists of single steps, kept for their memory.
  std::vector<const Span*> _active;
  std::vector<std::pair<std::size_t, std::size_t>> _blankCuts;  // span index, where
  std::vector<const Span*> _toOpen;
  std::vector<std::size_t> _unreadable;
  struct Unclosed {
    char sign;
    std::size_t runLength;  // of the run that opened it
    std::size_t span;
  };
  std::vector<Unclosed> _unclosed;
  std::vector<std::size_t> _openers;
  struct {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool escape = false;
  } _underscoreRun;  // the last run of "_" looked at
  std::string _codeFence;
  bool _codePad = false;
  bool _lineStart = true;  // nothing written yet on the current line
  bool _body = false;  // a body paragraph's text, see writeBody
  bool _item = false;  // a list item's text, see writeItem
  std::size_t _referenceAt = std::string::npos;  // a character written as a reference, see escapeTrimmedSpace
  bool _hasReturn = false;  // the text holds a carriage return
  bool _markerFollows = false;  // a marker is written right after the text
  // An image's alternative text reads no formulas: their opening signs are
  // written as references, so that none runs on into the address.
  bool _noFormulas = false;
  std::size_t _markerEnd = std::string::npos;  // where the last marker written ends
  std::size_t _linkTextStart = std::string::npos;  // right after the last "[" opening a link
};

std::string_view alignmentMarker(const tk::editor::DocumentNode& node) {
  const auto align = node.metadataStringView(tk::editor::metadata_keys::textAlign);
  if (align == tk::editor::text_aligns::center) return ":---:";
  if (align == tk::editor::text_aligns::right) return "---:";
  if (align == tk::editor::text_aligns::justify) return "-::-";
  return {};
}

bool isEmptyBodyParagraph(const NodePtr& node) {
  const auto* p = dynamic_cast<const tk::editor::ParagraphNode*>(node.get());
  return p && SheetContentMarkdownDocument::isBodyParagraph(*p) && p->text().isEmpty();
}

// One line of plain text: a line feed is written as a blank. `bracketed`:
// a "]" follows it.
void writeOneLine(std::string_view text, InlineWriter& inline_, bool bracketed = false) {
  std::string flat;
  if (text.find('\n') != std::string_view::npos) {
    flat = text;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    text = flat;
  }
  if (bracketed) {
    inline_.writeBracketed(text);
  } else {
    inline_.writePlain(text);
  }
}

void writeParagraph(const tk::editor::ParagraphNode& p, std::string& out, InlineWriter& inline_) {
  const auto type = p.blockTypeView().value_or(std::string_view());
  if (const int level = tk::editor::block_types::headingLevel(type); level > 0) {
    if (const auto marker = alignmentMarker(p); !marker.empty()) {
      out += marker;
      out += '\n';
    }
    out.append(static_cast<std::size_t>(level), '#');
    out += ' ';
    // A heading holds one line: a line feed in it is written as a blank.
    const auto start = out.size();
    if (p.text().text().find('\n') == std::string::npos) {
      inline_.write(p.text());
    } else {
      std::string flat = p.text().text();
      std::replace(flat.begin(), flat.end(), '\n', ' ');
      inline_.write(AttributedText(std::move(flat), p.text().spans()));
    }
    // A closing run of "#" would be dropped as the heading's closing sequence.
    std::size_t hashes = 0;
    while (out.size() - hashes > start && out[out.size() - hashes - 1] == '#') ++hashes;
    if (hashes > 0) {
      out.resize(out.size() - hashes);
      for (std::size_t i = 0; i < hashes; ++i) out += "&#35;";
    }
    return;
  }
  if (type == tk::editor::block_types::blockquote) {
    out += "> ";
    inline_.write(p.text(), "> ");
    return;
  }
  if (type == tk::editor::block_types::code) {
    // Verbatim, inside a fence longer than any backtick run of the code.
    const std::string fence(std::max<std::size_t>(3, longestRun(p.text().text(), '`') + 1), '`');
    out += fence;
    out += '\n';
    out += p.text().text();
    out += '\n';
    out += fence;
    return;
  }
  if (type == sheet_content_block_types::displayMath) {
    // A formula read as a paragraph's text ("$$ a $$") keeps its alignment;
    // the reader drops it before a block of its own ("$$" or "\\[a\\]" lines).
    const std::string_view lines = p.text().text();
    const auto firstLine = lines.substr(0, lines.find('\n'));
    if (const auto marker = alignmentMarker(p); !marker.empty() && !firstLine.empty() &&
                                                !text::isDisplayMathLine(firstLine) &&
                                                !text::isOneLineDisplayMath(firstLine)) {
      out += marker;
      out += '\n';
    }
    out += lines;
    return;
  }
  // A first piece written as a spacer or a display formula's line takes no
  // alignment: the reader drops it there.
  if (const auto marker = alignmentMarker(p);
      !marker.empty() && !blankPieceEnd(p.text().text(), 0) && !isDisplayLine(p.text().text(), 0)) {
    out += marker;
    out += '\n';
  }
  inline_.writeBody(p.text());
}

struct ListLayout {
  std::size_t column = 0;  // of the marker
  std::size_t width = 0;   // marker and its blank
  std::size_t depth = 0;   // as written: an indent deeper than the item above allows is cut
};

// The columns of a run of list items starting at `first`: each level sits
// under its parent's text (two blanks for the first level, none after a task
// line, which would take the item in).
std::vector<ListLayout> layoutListRun(const Document& document, std::size_t first, std::size_t last, bool afterTask) {
  std::vector<ListLayout> out;
  const std::size_t base = afterTask ? 0 : 2;
  std::vector<ListLayout> levels;  // the last item seen at each depth
  for (std::size_t i = first; i <= last; ++i) {
    const auto* item = static_cast<const tk::editor::ListItemNode*>(document.nodeAt(i).get());
    const auto depth = std::min(static_cast<std::size_t>(item->indent()), levels.size());
    ListLayout layout;
    layout.column = depth == 0 ? base : levels[depth - 1].column + levels[depth - 1].width;
    layout.width = item->type() == tk::editor::ListItemType::ordered ? 3 : 2;
    layout.depth = depth;
    levels.resize(depth);
    levels.push_back(layout);
    out.push_back(layout);
  }
  return out;
}

enum class NodeKind { paragraph, listItem, task, image, rule, table, other };

// The node classes are final: one type test each, and no failed casts, which
// cost a name comparison each.
NodeKind kindOf(const tk::editor::DocumentNode& node) {
  const auto& type = typeid(node);
  if (type == typeid(tk::editor::ParagraphNode)) return NodeKind::paragraph;
  if (type == typeid(tk::editor::ListItemNode)) return NodeKind::listItem;
  if (type == typeid(tk::editor::TaskNode)) return NodeKind::task;
  if (type == typeid(tk::editor::ImageNode)) return NodeKind::image;
  if (type == typeid(tk::editor::HorizontalRuleNode)) return NodeKind::rule;
  if (type == typeid(SheetContentTableNode)) return NodeKind::table;
  return NodeKind::other;
}

// Where a list item's text has a line the reader takes for a display formula
// (which takes the rest of the item out of the list): the end of the item's
// part, at the line breaks before that line, and the line's start.
std::optional<std::pair<std::size_t, std::size_t>> displayLineInItem(std::string_view text) {
  // Most items hold no "\\[": let go after one scan for a backslash.
  bool opening = false;
  for (auto at = text.find('\\'); at != std::string_view::npos && !opening; at = text.find('\\', at + 1)) {
    opening = at + 1 < text.size() && text[at + 1] == '[';
  }
  if (!opening) return std::nullopt;
  for (auto at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
    if (!isDisplayLine(text, at + 1)) continue;
    auto end = at;
    while (end > 0 && text[end - 1] == '\n') --end;
    return std::make_pair(end, at + 1);
  }
  return std::nullopt;
}

// The document with each such item written as what it reads back as: the
// item up to that line, and a paragraph from the line on. None when no item
// has one. `kinds`: the nodes' kinds, as the writer found them.
std::optional<Document> withDisplayLinesOutOfItems(const Document& document, const std::vector<NodeKind>& kinds) {
  std::vector<NodePtr> nodes;
  bool changed = false;
  for (std::size_t i = 0; i < document.size(); ++i) {
    const auto& node = document.nodes()[i];
    const auto* item = kinds[i] == NodeKind::listItem ? static_cast<const tk::editor::ListItemNode*>(node.get()) : nullptr;
    const auto cut = item ? displayLineInItem(item->text().text()) : std::nullopt;
    if (!cut) {
      if (changed) nodes.push_back(node);
      continue;
    }
    if (!changed) {
      nodes.assign(document.nodes().begin(), document.nodes().begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
    }
    const auto& text = item->text();
    const tk::detail::Utf16Index index(text.text());
    nodes.push_back(item->copyWithText(text.substring(0, index.utf16At(static_cast<int>(cut->first)))));
    nodes.push_back(
        tk::editor::ParagraphNode::make(tk::editor::newNodeId(), text.substring(index.utf16At(static_cast<int>(cut->second)))));
  }
  if (!changed) return std::nullopt;
  return std::optional<Document>(std::in_place, std::move(nodes));
}

class Writer {
 public:
  explicit Writer(const Document& document) : _document(document) {
    _kinds.reserve(document.size() + 1);
    // The text is written once, into room for about what it will hold: each
    // step of a growing 200 KB string copies it and asks for a large block.
    std::size_t expected = 0;
    for (const auto& node : document.nodes()) {
      const auto kind = kindOf(*node);
      _kinds.push_back(kind);
      expected += 8;
      if (kind == NodeKind::paragraph || kind == NodeKind::listItem || kind == NodeKind::task) {
        const auto& text = static_cast<const tk::editor::TextNode&>(*node).text().text();
        expected += text.size() + text.size() / 8;
        if (kind == NodeKind::listItem && !_displayLineInItem) _displayLineInItem = displayLineInItem(text).has_value();
      }
    }
    _kinds.push_back(NodeKind::other);  // past the end
    _out.reserve(expected);
  }

  // The document as written, when a list item holds a display formula's
  // line: see `withDisplayLinesOutOfItems`.
  std::optional<Document> itemsApart() const {
    if (!_displayLineInItem) return std::nullopt;
    return withDisplayLinesOutOfItems(_document, _kinds);
  }

  std::string run() && {
    auto& out = _out;
    for (std::size_t i = 0; i < _document.size(); ++i) {
      if (i > 0) out += '\n';
      // The writers in their order; each declines nodes of other kinds.
      if (_kinds[i] == NodeKind::paragraph || _kinds[i] == NodeKind::other) {
        if (SheetContentEmptyParagraphMarkdownSerializer::serialize(_document, i, out)) continue;
        if (SheetContentQuoteMarkdownSerializer::serialize(_document, i, out)) continue;
      }
      if (_kinds[i] == NodeKind::table || _kinds[i] == NodeKind::other) {
        if (SheetContentTableMarkdownSerializer::serialize(_document, i, out)) continue;
      }
      writeStandard(i, out);
    }
    return std::move(_out);
  }

 private:
  template <class T>
  const T& as(std::size_t i) const {
    return static_cast<const T&>(*_document.nodes()[i]);
  }

  bool isListItem(std::size_t i) const { return _kinds[i] == NodeKind::listItem; }

  void writeStandard(std::size_t i, std::string& out) {
    const bool hasNext = i + 1 < _document.size();
    const auto nextKind = _kinds[i + 1];
    if (_kinds[i] == NodeKind::image) {
      const auto* image = &as<tk::editor::ImageNode>(i);
      out += "![";
      // The alternative text is written on the image's line.
      writeOneLine(image->altText(), _inline, true);
      out += "](";
      const auto& size = image->expectedSize();
      // A line break cannot stand in an address: it is left out before the
      // form is chosen, so one of breaks alone is written as the empty one.
      std::string url = image->imageUrl();
      std::erase_if(url, [](char c) { return c == '\r' || c == '\n'; });
      // An address ending as a size does would lose that end to the reader:
      // an empty size after it keeps it.
      std::string suffix;
      if (size.width || size.height || imageSource(url).path.size() != url.size()) {
        suffix = " =";
        if (size.width) suffix += std::to_string(*size.width);
        suffix += 'x';
        if (size.height) suffix += std::to_string(*size.height);
      }
      // An address is written as md4c reads it back: in brackets where it
      // would end early, escaped, formula signs encoded; the reader brackets
      // the sized form itself. Plain addresses stay as stored (one opening
      // beyond ASCII may open with a blank the reader would trim).
      if (isPlainAddress(url) && static_cast<unsigned char>(url[0]) < 0x80) {
        out += url;
        out += suffix;
      } else if (!url.empty() || !suffix.empty()) {
        writeDestination(url, out, false, suffix);
      }
      out += ')';
      // A text line right below would join the image's paragraph.
      if (hasNext && !isEmptyBodyParagraph(_document.nodeAt(i + 1))) out += '\n';
      return;
    }
    if (_kinds[i] == NodeKind::rule) {
      out += "---";
      return;
    }
    if (_kinds[i] == NodeKind::listItem) {
      const auto* item = &as<tk::editor::ListItemNode>(i);
      if (i == 0 || !isListItem(i - 1)) layoutRun(i);
      const auto& layout = _layouts[i - _runStart];
      out.append(layout.column, ' ');
      out += item->type() == tk::editor::ListItemType::ordered ? "1. " : "* ";
      _continuation.assign(layout.column + layout.width, ' ');
      _inline.writeItem(item->text(), _continuation);
      // A blank line ends a run of one kind, but not before a nested item, nor
      // after an empty item: an empty item keeps no child across a blank line,
      // and a blank line after one closes its level. A change of marker starts
      // a list of its own anyway.
      const auto* nextItem = nextKind == NodeKind::listItem ? &as<tk::editor::ListItemNode>(i + 1) : nullptr;
      const bool sameKind = nextItem && nextItem->type() == item->type();
      const bool nests = nextItem && _layouts[i + 1 - _runStart].depth > layout.depth;
      if (hasNext && !sameKind && !(nextItem && (nests || item->text().isEmpty()))) {
        out += '\n';
      }
      return;
    }
    if (_kinds[i] == NodeKind::task) {
      const auto* task = &as<tk::editor::TaskNode>(i);
      out += task->isComplete() ? "- [x] " : "- [ ] ";
      writeOneLine(task->text().text(), _inline);
      // A following line would be read into the task.
      if (hasNext && nextKind != NodeKind::task) out += '\n';
      return;
    }
    if (_kinds[i] == NodeKind::paragraph) {
      const auto& p = as<tk::editor::ParagraphNode>(i);
      // A first piece written as a spacer takes the blank line a spacer takes
      // after a rule or a table (the reader puts it there); an image writes
      // one anyway.
      if (i > 0 && (_kinds[i - 1] == NodeKind::rule || _kinds[i - 1] == NodeKind::table) &&
          SheetContentMarkdownDocument::isBodyParagraph(p) && blankPieceEnd(p.text().text(), 0)) {
        out += '\n';
      }
      writeParagraph(p, out, _inline);
      if (hasNext) out += '\n';
      return;
    }
  }

  // Items of both kinds in a row share their columns, so that an item nests
  // under the item above it whatever their kinds.
  void layoutRun(std::size_t first) {
    std::size_t last = first;
    while (last + 1 < _document.size() && isListItem(last + 1)) ++last;
    _runStart = first;
    _layouts = layoutListRun(_document, first, last, first > 0 && _kinds[first - 1] == NodeKind::task);
  }

  const Document& _document;
  std::vector<NodeKind> _kinds;  // one per node, and one past the end
  bool _displayLineInItem = false;  // see `itemsApart`
  std::size_t _runStart = 0;
  std::vector<ListLayout> _layouts;
  std::string _out;
  InlineWriter _inline{_out};
  std::string _continuation;  // of a list item's lines
};

// ---------------------------------------------------------------- reading

using Element = SheetMarkdownElement;

SheetMarkdownParserOptions editorParserOptions() {
  return {.spacers = true,
          .quotes = true,
          .displayMath = true,
          .inlineMath = true,
          .underline = true,
          .emoji = false,
          .alignmentMarkers = true,
          .inlineInTableCells = false,
          .markBareLinks = true,
          .sizedImages = true};
}

// Builds attributed text from inline elements.
class InlineBuilder {
 public:
  // Texts are taken out of the tree, which is dropped once read: the first
  // one becomes the text without a copy.
  void add(Element& e) {
    if (e.isText()) {
      if (_text.empty()) {
        _text = std::move(e.text);
      } else {
        _text += e.text;
      }
      return;
    }
    if (e.is("br")) {
      _text += '\n';
      return;
    }
    if (e.is("latex")) {
      appendLatexSource(e);
      return;
    }
    if (e.is("img") || e.is("input")) return;
    std::optional<Attribution> attribution;
    if (e.is("strong")) attribution = Attribution::bold();
    if (e.is("em")) attribution = Attribution::italics();
    if (e.is("u")) attribution = Attribution::underline();
    if (e.is("del")) attribution = Attribution::strikethrough();
    if (e.is("code")) attribution = Attribution::code();
    if (e.is("a")) {
      const auto href = std::string(e.attribute("href").value_or(""));
      const auto shown = e.textContent();
      // A bare address is text the reader linked, not a link of the writer.
      const bool bare = e.attribute("bare") && (href == shown || href == "http://" + shown || href == "mailto:" + shown);
      if (!bare) attribution = Attribution::link(href);
    }
    const auto begin = _text.size();
    for (auto& child : e.children) add(child);
    // A span over line breaks alone has nothing to style.
    if (attribution && _text.find_first_not_of('\n', begin) != std::string::npos) {
      _spans.push_back({*attribution, begin, _text.size()});
    }
  }

  void add(Element&& e) { add(e); }

  bool empty() const { return _text.empty(); }

  void clear() {
    _text.clear();
    _spans.clear();
  }

  AttributedText take() {
    // Line feeds at either end come from the image lines taken out.
    std::vector<tk::editor::AttributionSpan> spans;
    if (!_spans.empty()) {
      const tk::detail::Utf16Index index(_text);
      spans.reserve(_spans.size());
      for (const auto& s : _spans) {
        spans.push_back({s.attribution, index.utf16At(static_cast<int>(s.begin)), index.utf16At(static_cast<int>(s.end))});
      }
    }
    AttributedText out(std::move(_text), std::move(spans));
    _text.clear();
    _spans.clear();
    return out;
  }

 private:
  // The formula as it was written; a tree without its written form gets the
  // "$" form.
  void appendLatexSource(const Element& e) {
    if (const auto source = e.attribute("source")) {
      _text += *source;
    } else {
      writeFormula(e.textContent(), e.attribute("MathStyle") == "display", _text);
    }
  }

  struct ByteSpan {
    Attribution attribution;
    std::size_t begin;
    std::size_t end;
  };
  std::string _text;
  std::vector<ByteSpan> _spans;
};

AttributedText trimLineFeeds(AttributedText t) {
  int start = 0;
  int end = t.length();
  const auto& s = t.text();
  std::size_t lead = 0;
  while (lead < s.size() && s[lead] == '\n') ++lead;
  std::size_t trail = 0;
  while (trail < s.size() - lead && s[s.size() - 1 - trail] == '\n') ++trail;
  start = static_cast<int>(lead);
  end -= static_cast<int>(trail);
  if (start == 0 && end == t.length()) return t;
  return t.substring(start, end);
}

bool isBlockTag(std::string_view tag) {
  static constexpr std::array<std::string_view, 19> tags = {
      "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "blockquote", "pre", "table", "hr", "sheet-quote",
      "sheet-spacer", "div", "li", "thead", "tbody"};
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

tk::editor::NodeMetadata blockMetadata(const Element& e, std::string_view blockType) {
  tk::editor::NodeMetadata metadata;
  if (!blockType.empty()) metadata.emplace(std::string(tk::editor::metadata_keys::blockType), std::string(blockType));
  if (const auto align = e.attribute("align"); align && *align != "left") {
    metadata.emplace(std::string(tk::editor::metadata_keys::textAlign), std::string(*align));
  }
  return metadata;
}

// Reads the parser's blocks as each is finished: its tree is freed right
// after, while still in the cache, and its memory serves the next block.
class Reader final : public SheetMarkdownBlockSink {
 public:
  explicit Reader(std::size_t expectedNodes) { _nodes.reserve(expectedNodes); }

  void onBlock(SheetMarkdownElement&& e) override { block(e); }
  void onRestart() override { _nodes.clear(); }
  std::vector<NodePtr> take() { return std::move(_nodes); }

 private:
  // A body paragraph of blanks and no-break spaces is a spacer: empty.
  void paragraphOf(AttributedText t, tk::editor::NodeMetadata metadata) {
    if (!t.isEmpty() && !metadata.contains(tk::editor::metadata_keys::blockType) &&
        SheetContentMarkdownDocument::isSpacerParagraphText(t.text())) {
      t = AttributedText{};
    }
    _nodes.push_back(tk::editor::ParagraphNode::make(tk::editor::newNodeId(), std::move(t), std::move(metadata)));
  }

  void block(Element& e) {
    if (auto node = SheetContentTableElementConverter::convert(e)) {
      _nodes.push_back(std::move(node));
      return;
    }
    if (auto node = SheetContentQuoteElementConverter::convert(e)) {
      _nodes.push_back(std::move(node));
      return;
    }
    if (e.is("table")) return;  // no rows
    if (e.is("sheet-spacer")) {
      paragraphOf({}, {});
      return;
    }
    if (e.is("p")) {
      paragraph(e);
      return;
    }
    if (e.tag.size() == 2 && e.tag[0] == 'h' && e.tag[1] >= '1' && e.tag[1] <= '6') {
      auto& b = freshInline();
      for (auto& c : e.children) b.add(c);
      paragraphOf(b.take(), blockMetadata(e, tk::editor::block_types::headingBlockType(e.tag[1] - '0')));
      return;
    }
    if (e.is("hr")) {
      _nodes.push_back(tk::editor::HorizontalRuleNode::make(tk::editor::newNodeId()));
      return;
    }
    if (e.is("pre")) {
      auto code = e.textContent();
      if (!code.empty() && code.back() == '\n') code.pop_back();
      paragraphOf(AttributedText(std::move(code)), blockMetadata(e, tk::editor::block_types::code));
      return;
    }
    if (e.is("blockquote")) {
      bool any = false;
      for (auto& c : e.children) {
        if (c.is("p")) {
          auto& b = freshInline();
          for (auto& inner : c.children) b.add(inner);
          paragraphOf(trimLineFeeds(b.take()), blockMetadata(c, tk::editor::block_types::blockquote));
          any = true;
        } else {
          block(c);
        }
      }
      if (!any && e.children.empty()) paragraphOf({}, blockMetadata(e, tk::editor::block_types::blockquote));
      return;
    }
    if (e.is("ul") || e.is("ol")) {
      list(e, 0);
      return;
    }
    if (e.isText()) {
      if (!text::isBlank(e.text)) paragraphOf(AttributedText(e.text), {});
      return;
    }
    // Anything else (a footnote, an unknown block): its text as a paragraph.
    auto& b = freshInline();
    b.add(e);
    if (!b.empty()) paragraphOf(b.take(), {});
  }

  // A paragraph; images on its top level become image nodes of their own and
  // the text around them paragraphs, so nothing of it is lost.
  void paragraph(Element& e) {
    const bool displayMath = e.children.size() == 1 && e.children[0].is("latex") &&
                             e.children[0].attribute("MathStyle") == "display";
    if (displayMath) {
      // Kept as its lines, so that it is written back as a display block.
      // An unclosed block ends at the end of the text or before a one-line
      // block, and takes the blank lines before it, which the writer adds.
      const auto source = e.children[0].attribute("source");
      auto lines = source ? std::string(*source) : "$$\n" + e.children[0].textContent() + "\n$$";
      while (!lines.empty() && (lines.back() == '\n' || lines.back() == ' ' || lines.back() == '\t')) lines.pop_back();
      paragraphOf(AttributedText(std::move(lines)), blockMetadata(e, sheet_content_block_types::displayMath));
      return;
    }
    auto& b = freshInline();
    bool first = true;
    auto flush = [&] {
      if (b.empty()) return;
      auto t = trimLineFeeds(b.take());
      if (t.isEmpty()) return;
      paragraphOf(std::move(t), first ? blockMetadata(e, {}) : tk::editor::NodeMetadata{});
      first = false;
    };
    for (auto& c : e.children) {
      if (c.is("img")) {
        flush();
        const auto source = imageSource(c.attribute("src").value_or(""));
        _nodes.push_back(tk::editor::ImageNode::make(tk::editor::newNodeId(), source.path,
                                                     std::string(c.attribute("alt").value_or("")), source.size));
        first = false;
        continue;
      }
      b.add(c);
    }
    flush();
  }

  void list(Element& e, int depth) {
    const auto type = e.is("ol") ? tk::editor::ListItemType::ordered : tk::editor::ListItemType::unordered;
    for (auto& li : e.children) {
      if (!li.is("li")) {
        block(li);
        continue;
      }
      auto& b = freshInline();
      std::vector<Element*> after;
      bool firstParagraph = true;
      std::optional<bool> checked;
      for (auto& c : li.children) {
        if (c.is("input")) {
          checked = c.attribute("checked") == "true";
        } else if (c.is("p")) {
          if (!firstParagraph) b.add(Element::textNode("\n\n"));
          for (auto& inner : c.children) b.add(inner);
          firstParagraph = false;
        } else if (!c.isText() && isBlockTag(c.tag)) {
          after.push_back(&c);
        } else {
          b.add(c);
        }
      }
      auto t = trimLineFeeds(b.take());
      const bool task = li.attribute("class") == "task-list-item";
      if (task) {
        // A task is one line of plain text: lines read into it (a text line
        // written right below it) are the paragraph they were.
        const auto& s = t.text();
        const auto lineEnd = s.find('\n');
        _nodes.push_back(tk::editor::TaskNode::make(tk::editor::newNodeId(), AttributedText(s.substr(0, lineEnd)),
                                                    checked.value_or(false)));
        if (lineEnd != std::string::npos) {
          auto rest = trimLineFeeds(t.substring(static_cast<int>(tk::detail::Utf16Index(s).utf16At(static_cast<int>(lineEnd)))));
          if (!rest.isEmpty()) paragraphOf(std::move(rest), {});
        }
      } else {
        _nodes.push_back(tk::editor::ListItemNode::make(tk::editor::newNodeId(), type, std::move(t), depth));
      }
      for (auto* c : after) {
        if (c->is("ul") || c->is("ol")) {
          // Items under a task were written as the task's neighbours.
          list(*c, task ? depth : depth + 1);
        } else {
          block(*c);
        }
      }
    }
  }

  // One builder for every block, its span list's room kept; no block's
  // reading nests another's between its first text and `take()`.
  InlineBuilder& freshInline() {
    _inline.clear();
    return _inline;
  }

  std::vector<NodePtr> _nodes;
  InlineBuilder _inline;
};

// Blank lines at the end of the text, as lines: blanks and tabs only, as
// Markdown has them (a line of no-break spaces is a paragraph).
std::size_t trailingBlankLines(std::string_view t) {
  const auto lines = text::splitLines(t);
  std::size_t n = 0;
  for (auto it = lines.rbegin(); it != lines.rend() && it->find_first_not_of(" \t") == std::string_view::npos; ++it) ++n;
  return n;
}

// The text with a line feed before each spacer line right below a one-line
// block; nothing when there is none. Lines in fenced code and display-maths
// blocks are theirs. Line by line without a list of lines.
std::optional<std::string> blankLinesBeforeSpacers(std::string_view text) {
  std::optional<std::string> out;
  std::size_t copied = 0;
  std::size_t previous = 0;  // start of the line before
  text::BlockLines blocks;
  for (std::size_t start = 0; start < text.size() || start == 0;) {
    const auto end = std::min(text.find('\n', start), text.size());
    const auto line = text.substr(start, end - start);
    if (!blocks.take(line) && start > 0) {
      // A spacer line opens with white space.
      const bool mayBeSpacer = !line.empty() && (static_cast<unsigned char>(line[0]) >= 0x80 || isSpace(line[0]));
      if (mayBeSpacer && SheetContentMarkdownDocument::isSpacerParagraphText(line) &&
          isSingleLineBlock(text.substr(previous, start - 1 - previous))) {
        if (!out) {
          out.emplace();
          out->reserve(text.size() + 16);
        }
        out->append(text.substr(copied, start - copied));
        *out += '\n';
        copied = start;
      }
    }
    previous = start;
    if (end == text.size()) break;
    start = end + 1;
  }
  if (out) out->append(text.substr(copied));
  return out;
}

}  // namespace sheet_content_markdown_document_detail

std::string SheetContentMarkdownDocument::serializeDocument(const tk::editor::Document& document) {
  using namespace sheet_content_markdown_document_detail;
  Writer writer(document);
  if (const auto apart = writer.itemsApart()) return Writer(*apart).run();
  return std::move(writer).run();
}

std::shared_ptr<tk::editor::Document> SheetContentMarkdownDocument::deserializeDocument(std::string_view text) {
  using namespace sheet_content_markdown_document_detail;
  // The text is copied only where it changes: a long one is read through
  // several passes, and each copy costs them its place in the cache.
  auto normalized = blankLinesBeforeSpacers(text);
  // NUL is U+FFFD to Markdown; replaced here, so that code keeps it the same.
  if (text.find('\0') != std::string_view::npos) {
    if (!normalized) normalized = std::string(text);
    for (auto at = normalized->find('\0'); at != std::string::npos; at = normalized->find('\0', at)) {
      normalized->replace(at, 1, "\xEF\xBF\xBD");
    }
  }
  const std::string_view prepared = normalized ? std::string_view(*normalized) : text;
  // Nodes mostly take a line of some tens of bytes or more: the list is
  // rarely grown.
  Reader reader(prepared.size() / 32 + 2);
  SheetMarkdownParser::parse(prepared, editorParserOptions(), reader);
  auto nodes = reader.take();
  if (nodes.empty()) {
    nodes.push_back(tk::editor::ParagraphNode::make(tk::editor::newNodeId(), AttributedText{}));
  } else if (std::dynamic_pointer_cast<const tk::editor::ListItemNode>(nodes.back())) {
    for (std::size_t pair = trailingBlankLines(text) / 2; pair > 0; --pair) {
      nodes.push_back(tk::editor::ParagraphNode::make(tk::editor::newNodeId(), AttributedText{}));
    }
  }
  return std::make_shared<tk::editor::Document>(std::move(nodes));
}

std::string SheetContentMarkdownDocument::markdownForReadView(std::string_view text) {
  return sheetContentMarkdownForReadView(text);
}

bool SheetContentMarkdownDocument::isSpacerParagraphText(std::string_view text) {
  return sheetContentIsSpacerParagraphText(text);
}

bool SheetContentMarkdownDocument::isBodyParagraph(const tk::editor::ParagraphNode& paragraph) {
  const auto type = paragraph.blockTypeView();
  return !type || *type == tk::editor::block_types::paragraph;
}

std::string SheetContentMarkdownDocument::normalizeBlockNodesBeforeSpacerParagraphs(std::string_view text) {
  auto out = sheet_content_markdown_document_detail::blankLinesBeforeSpacers(text);
  return out ? std::move(*out) : std::string(text);
}

}  // namespace quorvel
