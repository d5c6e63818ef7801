#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_markdown_document.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <set>
#include <vector>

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
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether a run of "_" around [begin, end) can open emphasis, as CommonMark
// decides it; one that can only close is harmless once every opener is escaped.
bool underscoreCanOpen(std::string_view s, std::size_t begin, std::size_t end) {
  const char before = begin > 0 ? s[begin - 1] : ' ';
  const char after = end < s.size() ? s[end] : ' ';
  const bool left = !isSpace(after) && (!isAsciiPunctuation(after) || isSpace(before) || isAsciiPunctuation(before));
  const bool right = !isSpace(before) && (!isAsciiPunctuation(before) || isSpace(after) || isAsciiPunctuation(after));
  return left && (!right || isAsciiPunctuation(before));
}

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
// markers, spacer lines. Returns the bytes of `s` it consumed from `at`.
std::size_t writeLineStart(std::string_view s, std::size_t at, std::string& out) {
  const auto lineEnd = std::min(s.find('\n', at), s.size());
  const auto line = s.substr(at, lineEnd - at);
  if (line.empty()) return 0;
  if (line == text::kNoBreakSpace) {
    out += "&#160;";
    return line.size();
  }
  switch (line[0]) {
    case ' ': out += "&#32;"; return 1;
    case '\t': out += "&#9;"; return 1;
    case '#': out += "&#35;"; return 1;
    case '>': out += "&#62;"; return 1;
    case '-': out += "&#45;"; return 1;
    case '+': out += "&#43;"; return 1;
    case '=': out += "&#61;"; return 1;
    case ':': out += "&#58;"; return 1;
    case '|': out += "&#124;"; return 1;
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

// One character of running text at `i`, escaped with a character reference
// where Markdown would read it as syntax. Returns the bytes consumed.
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
    case '_': {
      std::size_t begin = i;
      while (begin > 0 && s[begin - 1] == '_') --begin;
      std::size_t end = i;
      while (end < s.size() && s[end] == '_') ++end;
      out += underscoreCanOpen(s, begin, end) ? "&#95;" : "_";
      return 1;
    }
    case '\\':
      // A backslash before punctuation would escape it (or the reference that
      // stands for it) and vanish.
      out += (i + 1 < s.size() && isAsciiPunctuation(s[i + 1])) || s.substr(i + 1, kNotSign.size()) == kNotSign
                 ? "&#92;"
                 : "\\";
      return 1;
    // Bare addresses would be read as links: "www.", "scheme://", "a@b".
    case '.':
      out += i >= 3 && (s.substr(i - 3, 3) == "www" || s.substr(i - 3, 3) == "WWW") ? "&#46;" : ".";
      return 1;
    case ':':
      out += s.substr(i + 1, 2) == "//" ? "&#58;" : ":";
      return 1;
    case '@': out += "&#64;"; return 1;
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

// A link destination that md4c reads back as it was.
void writeDestination(std::string_view url, std::string& out) {
  const bool bracket = url.empty() || url.find_first_of(" \t\n()<>") != std::string_view::npos;
  if (bracket) out += '<';
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == '\n' || c == '\r') continue;
    if (bracket && (c == '<' || c == '>')) {
      out += c == '<' ? "%3C" : "%3E";
    } else if (c == '&' && startsReference(url, i)) {
      out += "&#38;";
    } else if (c == '\\' && i + 1 < url.size() && isAsciiPunctuation(url[i + 1])) {
      out += "%5C";
    } else {
      out += c;
    }
  }
  if (bracket) out += '>';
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

// A formula as the reader gives it back: the parser hands over the formula
// without its delimiters, so every form is written with "$" or "$$".
void writeFormula(std::string_view formula, bool display, std::string& out) {
  const std::string_view delimiter = display ? "$$" : "$";
  out += delimiter;
  out += formula;
  out += delimiter;
}

// Writes attributed text as inline Markdown: spans as nested markers, each LF
// as a hard break followed by `continuation`, every line opening made safe,
// formulas left as typed.
class InlineWriter {
 public:
  InlineWriter(const AttributedText& attributed, std::string& out, std::string_view continuation, bool spans)
      : _s(attributed.text()), _out(out), _continuation(continuation) {
    if (spans) collectSpans(attributed);
    findFormulaLookalikes();
  }

  void write() {
    std::vector<std::size_t> cuts{0, _s.size()};
    for (const auto& span : _spans) {
      cuts.push_back(span.begin);
      cuts.push_back(span.end);
    }
    for (std::size_t i = 0; i < _s.size(); ++i) {
      if (_s[i] == '\n') {
        cuts.push_back(i);
        cuts.push_back(i + 1);
      }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    _cuts = cuts;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
      const auto from = cuts[k];
      const auto to = cuts[k + 1];
      if (_s[from] == '\n') {
        // Markers of spans that go on over the break stay open; the others
        // (and code, which cannot hold a break) close before it.
        std::size_t keep = 0;
        while (keep < _open.size() && _open[keep]->attribution.kind != AttributionKind::code &&
               _open[keep]->begin <= from && from < _open[keep]->end) {
          ++keep;
        }
        closeAbove(keep);
        _out += "  \n";
        _out += _continuation;
        _lineStart = true;
        continue;
      }
      std::vector<const Span*> active;
      for (const auto& span : _spans) {
        if (span.begin <= from && from < span.end) active.push_back(&span);
      }
      arrange(active, from);
      writeRun(from, to);
    }
    closeAbove(0);
  }

 private:
  struct Span {
    Attribution attribution;
    std::size_t begin;
    std::size_t end;
  };

  void collectSpans(const AttributedText& attributed) {
    if (attributed.spans().empty()) return;
    const tk::detail::Utf16Index index(_s);
    for (const auto& span : attributed.spans()) {
      auto begin = static_cast<std::size_t>(index.byteAt(span.start));
      auto end = static_cast<std::size_t>(index.byteAt(span.end));
      const auto kind = span.attribution.kind;
      if (isEmphasis(kind)) {
        // Emphasis markers next to white space do not count as markers.
        while (begin < end && isSpace(_s[begin])) ++begin;
        while (end > begin && isSpace(_s[end - 1])) --end;
      }
      if (kind == AttributionKind::code) {
        // A code span is cut at each line break, which it cannot hold.
        auto from = begin;
        for (auto i = begin; i <= end; ++i) {
          if (i == end || _s[i] == '\n') {
            if (from < i) _spans.push_back({span.attribution, from, i});
            from = i + 1;
          }
        }
        continue;
      }
      if (begin < end) _spans.push_back({span.attribution, begin, end});
    }
  }

  // An "_" that must be escaped turns the character after a formula-like run
  // ("$a$_", "( a )_") from a word character into "&", which would make the run
  // a formula when read back; the run's opening sign is escaped instead. Only
  // the last few openers of a line are tried, which keeps this linear.
  void findFormulaLookalikes() {
    static constexpr std::string_view closers = "$)]}";
    std::size_t lineStart = 0;
    std::vector<std::size_t> openers;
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
      std::size_t end = i;
      while (end < _s.size() && _s[end] == '_') ++end;
      if (!underscoreCanOpen(_s, i, end)) continue;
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

  // Keeps the open markers that stay active, closes the others (and all above
  // them), then opens the new ones: longer spans outside, code innermost.
  void arrange(std::vector<const Span*> active, std::size_t at) {
    std::size_t keep = 0;
    while (keep < _open.size() && std::find(active.begin(), active.end(), _open[keep]) != active.end()) ++keep;
    std::vector<const Span*> toOpen;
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
    closeAbove(keep);
    std::sort(toOpen.begin(), toOpen.end(), [](const Span* a, const Span* b) {
      const bool ca = a->attribution.kind == AttributionKind::code;
      const bool cb = b->attribution.kind == AttributionKind::code;
      if (ca != cb) return cb;
      if (a->end != b->end) return a->end > b->end;
      return a->attribution < b->attribution;
    });
    for (const auto* span : toOpen) open(*span, at);
  }

  void open(const Span& span, std::size_t at) {
    const auto kind = span.attribution.kind;
    if (kind == AttributionKind::link) {
      _out += '[';
    } else if (kind == AttributionKind::code) {
      // The code's own text decides the fence.
      auto end = span.end;
      for (std::size_t k = 0; k < _cuts.size(); ++k) {
        if (_cuts[k] > at && _s[_cuts[k] - 1] == '\n') {
          end = std::min(end, _cuts[k] - 1);
          break;
        }
      }
      const auto content = _s.substr(at, end - at);
      _codeFence.assign(longestRun(content, '`') + 1, '`');
      _codePad = !content.empty() && (content.front() == '`' || content.back() == '`' ||
                                      (content.front() == ' ' && content.back() == ' ' &&
                                       content.find_first_not_of(' ') != std::string_view::npos));
      _out += _codeFence;
      if (_codePad) _out += ' ';
    } else {
      _out += markerOf(kind);
    }
    _open.push_back(&span);
    _lineStart = false;
  }

  void closeAbove(std::size_t keep) {
    while (_open.size() > keep) {
      const auto& span = *_open.back();
      _open.pop_back();
      const auto kind = span.attribution.kind;
      if (kind == AttributionKind::link) {
        _out += "](";
        writeDestination(span.attribution.url, _out);
        _out += ')';
      } else if (kind == AttributionKind::code) {
        if (_codePad) _out += ' ';
        _out += _codeFence;
      } else {
        _out += markerOf(kind);
      }
    }
  }

  bool inCode() const {
    return std::any_of(_open.begin(), _open.end(),
                       [](const Span* s) { return s->attribution.kind == AttributionKind::code; });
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
        const auto used = writeLineStart(_s.substr(0, to), i, _out);
        if (used > 0) {
          i += used;
          continue;
        }
      }
      if (SheetContentLatexInlineSyntax::mayStartWith(_s[i])) {
        if (std::find(_lookalikeOpeners.begin(), _lookalikeOpeners.end(), i) != _lookalikeOpeners.end()) {
          _out += numericReference(_s[i]);
          ++i;
          continue;
        }
        if (const auto match = SheetContentLatexInlineSyntax::matchAt(_s.substr(0, to), i)) {
          // A formula is left unescaped, so the maths reader finds it again,
          // and in the "$" form the reader gives it back in.
          writeFormula(match->formula, match->display, _out);
          i += match->length;
          continue;
        }
      }
      if (_s[i] == '!' && i + 1 == to && startsLink(to)) {
        _out += "&#33;";  // "!" before a link would make it a picture
        ++i;
        continue;
      }
      // Runs of characters that never need escaping go out in one piece.
      std::size_t plain = i;
      while (plain < to && isPlainByte(_s[plain])) ++plain;
      if (plain > i + 1) {
        // The last one may end a line (a blank) or precede a sign that matters.
        --plain;
        _out.append(_s.substr(i, plain - i));
        i = plain;
        continue;
      }
      i += writeTextChar(_s, i, _out);
    }
  }

  // Letters and digits (and any byte of a non-ASCII character but "¬"'s).
  static bool isPlainByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return isAsciiAlnum(c) || (u >= 0x80 && u != 0xC2 && u != 0xAC);
  }

  bool startsLink(std::size_t at) const {
    return std::any_of(_spans.begin(), _spans.end(), [at](const Span& s) {
      return s.begin == at && s.attribution.kind == AttributionKind::link;
    });
  }

  std::string_view _s;
  std::string& _out;
  std::string_view _continuation;
  std::vector<Span> _spans;
  std::vector<std::size_t> _cuts;
  std::vector<const Span*> _open;
  std::vector<std::size_t> _lookalikeOpeners;  // in text order
  std::string _codeFence;
  bool _codePad = false;
  bool _lineStart = true;  // nothing written yet on the current line
};

void writeInline(const AttributedText& t, std::string& out, std::string_view continuation = {}, bool spans = true) {
  InlineWriter(t, out, continuation, spans).write();
}

std::string_view alignmentMarker(const tk::editor::DocumentNode& node) {
  const auto align = node.metadataString(tk::editor::metadata_keys::textAlign);
  if (align == tk::editor::text_aligns::center) return ":---:";
  if (align == tk::editor::text_aligns::right) return "---:";
  if (align == tk::editor::text_aligns::justify) return "-::-";
  return {};
}

bool isEmptyBodyParagraph(const NodePtr& node) {
  const auto p = std::dynamic_pointer_cast<const tk::editor::ParagraphNode>(node);
  return p && SheetContentMarkdownDocument::isBodyParagraph(*p) && p->text().isEmpty();
}

void writeParagraph(const tk::editor::ParagraphNode& p, std::string& out) {
  const auto type = p.blockType().value_or("");
  if (const int level = tk::editor::block_types::headingLevel(type); level > 0) {
    if (const auto marker = alignmentMarker(p); !marker.empty()) {
      out += marker;
      out += '\n';
    }
    out.append(static_cast<std::size_t>(level), '#');
    out += ' ';
    // A heading holds one line: a line feed in it is written as a blank.
    auto t = p.text();
    if (t.text().find('\n') != std::string::npos) {
      std::string flat = t.text();
      std::replace(flat.begin(), flat.end(), '\n', ' ');
      t = AttributedText(std::move(flat), t.spans());
    }
    const auto start = out.size();
    writeInline(t, out);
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
    writeInline(p.text(), out, "> ");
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
    out += p.text().text();
    return;
  }
  if (const auto marker = alignmentMarker(p); !marker.empty()) {
    out += marker;
    out += '\n';
  }
  writeInline(p.text(), out);
}

struct ListLayout {
  std::size_t column = 0;  // of the marker
  std::size_t width = 0;   // marker and its blank
};

// The columns of a run of list items starting at `first`: each level sits
// under its parent's text (two blanks for the first level, none after a task
// line, which would take the item in).
std::vector<ListLayout> layoutListRun(const Document& document, std::size_t first, std::size_t last) {
  std::vector<ListLayout> out;
  const bool afterTask =
      first > 0 && std::dynamic_pointer_cast<const tk::editor::TaskNode>(document.nodeAt(first - 1)) != nullptr;
  const std::size_t base = afterTask ? 0 : 2;
  std::vector<ListLayout> levels;  // the last item seen at each depth
  for (std::size_t i = first; i <= last; ++i) {
    const auto item = std::static_pointer_cast<const tk::editor::ListItemNode>(document.nodeAt(i));
    const auto depth = std::min(static_cast<std::size_t>(item->indent()), levels.size());
    ListLayout layout;
    layout.column = depth == 0 ? base : levels[depth - 1].column + levels[depth - 1].width;
    layout.width = item->type() == tk::editor::ListItemType::ordered ? 3 : 2;
    levels.resize(depth);
    levels.push_back(layout);
    out.push_back(layout);
  }
  return out;
}

class Writer {
 public:
  explicit Writer(const Document& document) : _document(document) {}

  std::string run() {
    std::string out;
    for (std::size_t i = 0; i < _document.size(); ++i) {
      if (i > 0) out += '\n';
      if (SheetContentEmptyParagraphMarkdownSerializer::serialize(_document, i, out)) continue;
      if (SheetContentQuoteMarkdownSerializer::serialize(_document, i, out)) continue;
      if (SheetContentTableMarkdownSerializer::serialize(_document, i, out)) continue;
      writeStandard(i, out);
    }
    return out;
  }

 private:
  void writeStandard(std::size_t i, std::string& out) {
    const auto& node = _document.nodeAt(i);
    const auto next = _document.nodeAt(i + 1);
    if (const auto image = std::dynamic_pointer_cast<const tk::editor::ImageNode>(node)) {
      out += "![";
      writeInline(AttributedText(image->altText()), out, {}, false);
      out += "](";
      out += image->imageUrl();
      const auto& size = image->expectedSize();
      if (size.width || size.height) {
        out += " =";
        if (size.width) out += std::to_string(*size.width);
        out += 'x';
        if (size.height) out += std::to_string(*size.height);
      }
      out += ')';
      // A text line right below would join the image's paragraph.
      if (next && !isEmptyBodyParagraph(next)) out += '\n';
      return;
    }
    if (std::dynamic_pointer_cast<const tk::editor::HorizontalRuleNode>(node)) {
      out += "---";
      return;
    }
    if (const auto item = std::dynamic_pointer_cast<const tk::editor::ListItemNode>(node)) {
      if (i == 0 || !std::dynamic_pointer_cast<const tk::editor::ListItemNode>(_document.nodeAt(i - 1))) layoutRun(i);
      const auto& layout = _layouts[i - _runStart];
      out.append(layout.column, ' ');
      out += item->type() == tk::editor::ListItemType::ordered ? "1. " : "* ";
      writeInline(item->text(), out, std::string(layout.column + layout.width, ' '));
      // A blank line ends a run of one kind, but not before a nested item: an
      // empty item keeps no child across a blank line.
      const auto nextItem = std::dynamic_pointer_cast<const tk::editor::ListItemNode>(next);
      if (next && !sameListKind(next, *item) && !(nextItem && nextItem->indent() > item->indent())) out += '\n';
      return;
    }
    if (const auto task = std::dynamic_pointer_cast<const tk::editor::TaskNode>(node)) {
      out += task->isComplete() ? "- [x] " : "- [ ] ";
      // One line: a line feed is written as a blank.
      auto t = task->text().text();
      std::replace(t.begin(), t.end(), '\n', ' ');
      writeInline(AttributedText(std::move(t)), out, {}, false);
      // A following line would be read into the task.
      if (next && !std::dynamic_pointer_cast<const tk::editor::TaskNode>(next)) out += '\n';
      return;
    }
    if (const auto paragraph = std::dynamic_pointer_cast<const tk::editor::ParagraphNode>(node)) {
      writeParagraph(*paragraph, out);
      if (next) out += '\n';
      return;
    }
  }

  static bool sameListKind(const NodePtr& node, const tk::editor::ListItemNode& item) {
    const auto other = std::dynamic_pointer_cast<const tk::editor::ListItemNode>(node);
    return other && other->type() == item.type();
  }

  // Items of both kinds in a row share their columns, so that an item nests
  // under the item above it whatever their kinds.
  void layoutRun(std::size_t first) {
    std::size_t last = first;
    while (last + 1 < _document.size() &&
           std::dynamic_pointer_cast<const tk::editor::ListItemNode>(_document.nodeAt(last + 1))) {
      ++last;
    }
    _runStart = first;
    _layouts = layoutListRun(_document, first, last);
  }

  const Document& _document;
  std::size_t _runStart = 0;
  std::vector<ListLayout> _layouts;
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
          .inlineInTableCells = false};
}

// Builds attributed text from inline elements.
class InlineBuilder {
 public:
  void add(const Element& e) {
    if (e.isText()) {
      _text += e.text;
      return;
    }
    if (e.tag == "br") {
      _text += '\n';
      return;
    }
    if (e.tag == "latex") {
      _text += latexSource(e);
      return;
    }
    if (e.tag == "img" || e.tag == "input") return;
    std::optional<Attribution> attribution;
    if (e.tag == "strong") attribution = Attribution::bold();
    if (e.tag == "em") attribution = Attribution::italics();
    if (e.tag == "u") attribution = Attribution::underline();
    if (e.tag == "del") attribution = Attribution::strikethrough();
    if (e.tag == "code") attribution = Attribution::code();
    if (e.tag == "a") {
      const auto href = std::string(e.attribute("href").value_or(""));
      const auto shown = e.textContent();
      // A bare address is text the reader linked, not a link of the writer.
      if (href != shown && href != "http://" + shown && href != "mailto:" + shown) attribution = Attribution::link(href);
    }
    const auto begin = _text.size();
    for (const auto& child : e.children) add(child);
    if (attribution && _text.size() > begin) _spans.push_back({*attribution, begin, _text.size()});
  }

  bool empty() const { return _text.empty(); }

  AttributedText take() {
    // Line feeds at either end come from the image lines taken out.
    std::vector<tk::editor::AttributionSpan> spans;
    const tk::detail::Utf16Index index(_text);
    for (const auto& s : _spans) {
      spans.push_back({s.attribution, index.utf16At(static_cast<int>(s.begin)), index.utf16At(static_cast<int>(s.end))});
    }
    AttributedText out(std::move(_text), std::move(spans));
    _text.clear();
    _spans.clear();
    return out;
  }

 private:
  static std::string latexSource(const Element& e) {
    std::string out;
    writeFormula(e.textContent(), e.attribute("MathStyle") == "display", out);
    return out;
  }

  struct ByteSpan {
    Attribution attribution;
    std::size_t begin;
    std::size_t end;
  };
  std::string _text;
  std::vector<ByteSpan> _spans;
};

AttributedText trimLineFeeds(const AttributedText& t) {
  int start = 0;
  int end = t.length();
  const auto& s = t.text();
  std::size_t lead = 0;
  while (lead < s.size() && s[lead] == '\n') ++lead;
  std::size_t trail = 0;
  while (trail < s.size() - lead && s[s.size() - 1 - trail] == '\n') ++trail;
  start = static_cast<int>(lead);
  end -= static_cast<int>(trail);
  return start == 0 && end == t.length() ? t : t.substring(start, end);
}

bool isBlockTag(std::string_view tag) {
  static constexpr std::array<std::string_view, 19> tags = {
      "p", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "blockquote", "pre", "table", "hr", "sheet-quote",
      "sheet-spacer", "div", "li", "thead", "tbody"};
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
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

tk::editor::NodeMetadata blockMetadata(const Element& e, std::string_view blockType) {
  tk::editor::NodeMetadata metadata;
  if (!blockType.empty()) metadata.emplace(std::string(tk::editor::metadata_keys::blockType), std::string(blockType));
  if (const auto align = e.attribute("align"); align && *align != "left") {
    metadata.emplace(std::string(tk::editor::metadata_keys::textAlign), std::string(*align));
  }
  return metadata;
}

class Reader {
 public:
  std::vector<NodePtr> run(const std::vector<Element>& elements) {
    for (const auto& e : elements) block(e);
    return std::move(_nodes);
  }

 private:
  void paragraphOf(AttributedText t, tk::editor::NodeMetadata metadata) {
    _nodes.push_back(tk::editor::ParagraphNode::make(tk::editor::newNodeId(), std::move(t), std::move(metadata)));
  }

  void block(const Element& e) {
    if (auto node = SheetContentTableElementConverter::convert(e)) {
      _nodes.push_back(std::move(node));
      return;
    }
    if (auto node = SheetContentQuoteElementConverter::convert(e)) {
      _nodes.push_back(std::move(node));
      return;
    }
    if (e.tag == "table") return;  // no rows
    if (e.tag == "sheet-spacer") {
      paragraphOf({}, {});
      return;
    }
    if (e.tag == "p") {
      paragraph(e);
      return;
    }
    if (e.tag.size() == 2 && e.tag[0] == 'h' && e.tag[1] >= '1' && e.tag[1] <= '6') {
      InlineBuilder b;
      for (const auto& c : e.children) b.add(c);
      paragraphOf(b.take(), blockMetadata(e, tk::editor::block_types::headingBlockType(e.tag[1] - '0')));
      return;
    }
    if (e.tag == "hr") {
      _nodes.push_back(tk::editor::HorizontalRuleNode::make(tk::editor::newNodeId()));
      return;
    }
    if (e.tag == "pre") {
      auto code = e.textContent();
      if (!code.empty() && code.back() == '\n') code.pop_back();
      paragraphOf(AttributedText(std::move(code)), blockMetadata(e, tk::editor::block_types::code));
      return;
    }
    if (e.tag == "blockquote") {
      bool any = false;
      for (const auto& c : e.children) {
        if (c.tag == "p") {
          InlineBuilder b;
          for (const auto& inner : c.children) b.add(inner);
          paragraphOf(b.take(), blockMetadata(c, tk::editor::block_types::blockquote));
          any = true;
        } else {
          block(c);
        }
      }
      if (!any && e.children.empty()) paragraphOf({}, blockMetadata(e, tk::editor::block_types::blockquote));
      return;
    }
    if (e.tag == "ul" || e.tag == "ol") {
      list(e, 0);
      return;
    }
    if (e.isText()) {
      if (!text::isBlank(e.text)) paragraphOf(AttributedText(e.text), {});
      return;
    }
    // Anything else (a footnote, an unknown block): its text as a paragraph.
    InlineBuilder b;
    b.add(e);
    if (!b.empty()) paragraphOf(b.take(), {});
  }

  // A paragraph; images on its top level become image nodes of their own and
  // the text around them paragraphs, so nothing of it is lost.
  void paragraph(const Element& e) {
    const bool displayMath = e.children.size() == 1 && e.children[0].tag == "latex" &&
                             e.children[0].attribute("MathStyle") == "display";
    if (displayMath) {
      // Kept as its lines, so that it is written back as a display block.
      paragraphOf(AttributedText("$$\n" + e.children[0].textContent() + "\n$$"),
                  blockMetadata(e, sheet_content_block_types::displayMath));
      return;
    }
    InlineBuilder b;
    bool first = true;
    auto flush = [&] {
      if (b.empty()) return;
      auto t = trimLineFeeds(b.take());
      if (t.isEmpty()) return;
      paragraphOf(std::move(t), first ? blockMetadata(e, {}) : tk::editor::NodeMetadata{});
      first = false;
    };
    for (const auto& c : e.children) {
      if (c.tag == "img") {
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

  void list(const Element& e, int depth) {
    const auto type = e.tag == "ol" ? tk::editor::ListItemType::ordered : tk::editor::ListItemType::unordered;
    for (const auto& li : e.children) {
      if (li.tag != "li") {
        block(li);
        continue;
      }
      InlineBuilder b;
      std::vector<const Element*> after;
      bool firstParagraph = true;
      std::optional<bool> checked;
      for (const auto& c : li.children) {
        if (c.tag == "input") {
          checked = c.attribute("checked") == "true";
        } else if (c.tag == "p") {
          if (!firstParagraph) b.add(Element::textNode("\n"));
          for (const auto& inner : c.children) b.add(inner);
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
      for (const auto* c : after) {
        if (c->tag == "ul" || c->tag == "ol") {
          // Items under a task were written as the task's neighbours.
          list(*c, task ? depth : depth + 1);
        } else {
          block(*c);
        }
      }
    }
  }

  std::vector<NodePtr> _nodes;
};

// Blank lines at the end of the text, as lines.
std::size_t trailingBlankLines(std::string_view t) {
  const auto lines = text::splitLines(t);
  std::size_t n = 0;
  for (auto it = lines.rbegin(); it != lines.rend() && text::isBlank(*it); ++it) ++n;
  return n;
}

bool isSingleLineBlock(std::string_view line) {
  static const sheet_content_regex::Regex image(R"(^!\[[^\]]*\]\([^)]+\)\s*$)");
  const auto t = text::trim(line);
  if (t.empty()) return false;
  if (t == "---" || t == "***" || t == "___") return true;
  if (t.front() == '|' && t.back() == '|') return true;
  return image.search(t);
}

}  // namespace sheet_content_markdown_document_detail

std::string SheetContentMarkdownDocument::serializeDocument(const tk::editor::Document& document) {
  return sheet_content_markdown_document_detail::Writer(document).run();
}

std::shared_ptr<tk::editor::Document> SheetContentMarkdownDocument::deserializeDocument(std::string_view text) {
  using namespace sheet_content_markdown_document_detail;
  const auto normalized = normalizeBlockNodesBeforeSpacerParagraphs(text);
  const auto prepared = SheetContentSheetImageStorage::normalizeSizedImagesForMarkdownRead(normalized);
  auto nodes = Reader().run(SheetMarkdownParser::parse(prepared, editorParserOptions()));
  if (nodes.empty()) {
    nodes.push_back(tk::editor::ParagraphNode::make(tk::editor::newNodeId(), AttributedText{}));
  } else if (std::dynamic_pointer_cast<const tk::editor::ListItemNode>(nodes.back())) {
    for (std::size_t pair = trailingBlankLines(text) / 2; pair > 0; --pair) {
      nodes.push_back(tk::editor::ParagraphNode::make(tk::editor::newNodeId(), AttributedText{}));
    }
  }
  for (auto& node : nodes) {
    const auto paragraph = std::dynamic_pointer_cast<const tk::editor::ParagraphNode>(node);
    if (paragraph && isBodyParagraph(*paragraph) && isSpacerParagraphText(paragraph->text().text())) {
      node = paragraph->copyWithText(AttributedText{});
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
  const auto type = paragraph.blockType();
  return !type || *type == tk::editor::block_types::paragraph;
}

std::string SheetContentMarkdownDocument::normalizeBlockNodesBeforeSpacerParagraphs(std::string_view text) {
  using namespace sheet_content_markdown_document_detail;
  if (text.empty()) return {};
  const auto lines = sheet_content_text::splitAtLineFeeds(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out.append(lines[i]);
    if (i + 1 < lines.size() && isSingleLineBlock(lines[i]) && isSpacerParagraphText(lines[i + 1])) out += '\n';
  }
  return out;
}

}  // namespace quorvel
