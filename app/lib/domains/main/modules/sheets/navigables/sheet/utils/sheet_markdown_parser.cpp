#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"

#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include <md4c.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_emoji.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_regex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_latex_inline_syntax.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_quote_block_syntax.hpp"
#include "app/lib/domains/shared/ui/components/blocks/markdown_entity.hpp"

namespace quorvel {

SheetMarkdownParserOptions sheetContentReadMarkdownExtensionSet() {
  return {.spacers = true,
          .quotes = true,
          .displayMath = true,
          .inlineMath = true,
          .underline = true,
          .emoji = true,
          .alignmentMarkers = true,
          .inlineInTableCells = true};
}

namespace sheet_markdown_parser_detail {

namespace text = sheet_content_text;
using Element = SheetMarkdownElement;

constexpr std::string_view kUnderline = "\xC2\xAC";  // U+00AC
constexpr char kLiteralSign = '\0';

// Formulas (and any private-use character of the input that could pass for
// one of ours) are swapped for a placeholder of one plane-15 private-use
// character before md4c reads the text, so that no Markdown rule reaches into
// a formula; md4c passes the placeholder through as a letter.
struct Protected {
  std::string written;  // as it stood in the text
  std::string formula;  // empty for a stand-in of an input character
  bool display = false;
  bool isFormula = false;
};

constexpr std::uint32_t kPlaceholderBase = 0xF0000;
constexpr std::size_t kMaximumPlaceholders = 0xFFFE;

void appendPlaceholder(std::string& out, std::size_t index) {
  const auto cp = static_cast<std::uint32_t>(kPlaceholderBase + index);
  out += static_cast<char>(0xF0 | (cp >> 18));
  out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The placeholder index of the 4-byte character at `at`, if it is one.
std::optional<std::size_t> placeholderAt(std::string_view s, std::size_t at) {
  if (at + 4 > s.size() || static_cast<unsigned char>(s[at]) != 0xF3) return std::nullopt;
  const auto b1 = static_cast<unsigned char>(s[at + 1]);
  const auto b2 = static_cast<unsigned char>(s[at + 2]);
  const auto b3 = static_cast<unsigned char>(s[at + 3]);
  if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80 || (b3 & 0xC0) != 0x80) return std::nullopt;
  const std::uint32_t cp = (0x3u << 18) | ((b1 & 0x3Fu) << 12) | ((b2 & 0x3Fu) << 6) | (b3 & 0x3Fu);
  if (cp < kPlaceholderBase || cp > 0xFFFFD) return std::nullopt;
  return cp - kPlaceholderBase;
}

// Backtick-run length at `at`.
std::size_t backtickRun(std::string_view s, std::size_t at) {
  std::size_t i = at;
  while (i < s.size() && s[i] == '`') ++i;
  return i - at;
}

// The end of the code span opened by `run` backticks at `at`, when it closes
// before the paragraph ends (a blank line).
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
      std::size_t j = i + 1;
      while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
      if (j >= s.size() || s[j] == '\n') return std::nullopt;
    }
    ++i;
  }
  return std::nullopt;
}

// Whether `protect` may act on the byte: a line feed, a placeholder's lead
// byte, a backtick, an escape, a formula's or a link's or an image's opening.
bool isProtectStop(char c, bool formulas) {
  switch (c) {
    case '\n':
    case '\xF3':
    case '`':
    case '\\':
    case '[':
    case '!': return true;
    case '$':
    case '(': return formulas;
    default: return false;
  }
}

// The chunk with its formulas replaced by placeholders. Fenced lines are
// marked in `fenced` (one flag per line) and left alone, as are code spans.
std::string protect(std::string_view chunk, const std::vector<bool>& fenced, bool formulas,
                    std::vector<Protected>& table) {
  std::string out;
  out.reserve(chunk.size());
  std::size_t line = 0;
  std::size_t i = 0;
  auto add = [&](Protected p) {
    if (table.size() >= kMaximumPlaceholders) return false;
    appendPlaceholder(out, table.size());
    table.push_back(std::move(p));
    return true;
  };
  bool lineFenced = !fenced.empty() && fenced[0];
  while (i < chunk.size()) {
    const char c = chunk[i];
    if (c == '\n') {
      out += c;
      ++line;
      ++i;
      lineFenced = line < fenced.size() && fenced[line];
      continue;
    }
    if (lineFenced) {
      const auto end = chunk.find('\n', i);
      const auto stop = end == std::string_view::npos ? chunk.size() : end;
      out.append(chunk.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (placeholderAt(chunk, i)) {
      if (add({std::string(chunk.substr(i, 4)), {}, false, false})) {
        i += 4;
        continue;
      }
    }
    if (c == '`') {
      const auto run = backtickRun(chunk, i);
      const auto end = codeSpanEnd(chunk, i, run);
      const auto stop = end ? *end : i + run;
      for (std::size_t k = i; k < stop; ++k) {
        if (chunk[k] == '\n') ++line;
      }
      lineFenced = line < fenced.size() && fenced[line];
      out.append(chunk.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (formulas && SheetContentLatexInlineSyntax::mayStartWith(c)) {
      if (auto match = SheetContentLatexInlineSyntax::matchAt(chunk, i)) {
        if (add({std::string(chunk.substr(i, match->length)), std::move(match->formula), match->display, true})) {
          i += match->length;
          continue;
        }
      }
    }
    if (c == '\\' && i + 1 < chunk.size() && chunk[i + 1] != '\n') {
      // An escape: the next character is taken as it is.
      out.append(chunk.substr(i, 2));
      i += 2;
      continue;
    }
    if (c == '[' && i + 1 < chunk.size() && chunk[i + 1] == '^') {
      // Footnotes are not read: "[^1]" and "[^1]: …" stay text rather than
      // becoming a link and its definition.
      out += "\\[";
      ++i;
      continue;
    }
    if (c == '!' && i + 1 < chunk.size() && chunk[i + 1] == '[') {
      out += "![";
      i += 2;
      continue;
    }
    // A run of bytes no rule above looks at is copied at once.
    std::size_t j = i + 1;
    while (j < chunk.size() && !isProtectStop(chunk[j], formulas)) ++j;
    out.append(chunk.substr(i, j - i));
    i = j;
  }
  return out;
}

std::string_view alignmentOf(std::string_view line) {
  if (line == ":---") return "left";
  if (line == ":---:") return "center";
  if (line == "---:") return "right";
  if (line == "-::-") return "justify";
  return {};
}

bool isHeadingOrParagraph(const Element& e) {
  return e.tag == "p" || (e.tag.size() == 2 && e.tag[0] == 'h' && e.tag[1] >= '1' && e.tag[1] <= '6');
}

// Builds the element tree from md4c's callbacks: each open element sits on a
// stack by value and joins its parent when it closes.
class TreeBuilder {
 public:
  TreeBuilder(const std::vector<Protected>& table, const SheetMarkdownParserOptions& options)
      : _table(table), _options(options) {
    _stack.reserve(16);
    _stack.push_back(Element::element("root"));
  }

  std::vector<Element> take() {
    while (_stack.size() > 1) close();
    return std::move(_stack.front().children);
  }

  void enterBlock(MD_BLOCKTYPE type, void* detail) {
    Element e;
    switch (type) {
      case MD_BLOCK_DOC: return;
      case MD_BLOCK_QUOTE: e.tag = "blockquote"; break;
      case MD_BLOCK_UL: e.tag = "ul"; break;
      case MD_BLOCK_OL: {
        e.tag = "ol";
        const auto start = static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start;
        if (start != 1) e.setAttribute("start", std::to_string(start));
        break;
      }
      case MD_BLOCK_LI: {
        e.tag = "li";
        const auto* li = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
        if (li->is_task) {
          e.setAttribute("class", "task-list-item");
          auto box = Element::element("input");
          box.setAttribute("type", "checkbox");
          box.setAttribute("checked", li->task_mark == ' ' ? "false" : "true");
          e.children.push_back(std::move(box));
        }
        break;
      }
      case MD_BLOCK_HR: e.tag = "hr"; break;
      case MD_BLOCK_H: e.tag = "h" + std::to_string(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level); break;
      case MD_BLOCK_CODE: {
        e.tag = "pre";
        const auto* code = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
        _stack.push_back(std::move(e));
        Element inner = Element::element("code");
        if (code->lang.size > 0) inner.setAttribute("class", "language-" + attributeText(code->lang));
        _stack.push_back(std::move(inner));
        _codeBlock = true;
        return;
      }
      case MD_BLOCK_P: e.tag = "p"; break;
      case MD_BLOCK_TABLE: e.tag = "table"; break;
      case MD_BLOCK_THEAD: e.tag = "thead"; break;
      case MD_BLOCK_TBODY: e.tag = "tbody"; break;
      case MD_BLOCK_TR: e.tag = "tr"; break;
      case MD_BLOCK_TH:
      case MD_BLOCK_TD: {
        e.tag = type == MD_BLOCK_TH ? "th" : "td";
        switch (static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align) {
          case MD_ALIGN_LEFT: e.setAttribute("align", "left"); break;
          case MD_ALIGN_CENTER: e.setAttribute("align", "center"); break;
          case MD_ALIGN_RIGHT: e.setAttribute("align", "right"); break;
          default: break;
        }
        break;
      }
      default: e.tag = "div"; break;
    }
    _stack.push_back(std::move(e));
  }

  void leaveBlock(MD_BLOCKTYPE type) {
    if (type == MD_BLOCK_DOC) return;
    if (type == MD_BLOCK_CODE) {
      _codeBlock = false;
      close();  // code
    }
    close();
  }

  static std::string_view spanTag(MD_SPANTYPE type) {
    switch (type) {
      case MD_SPAN_EM: return "em";
      case MD_SPAN_STRONG: return "strong";
      case MD_SPAN_DEL: return "del";
      case MD_SPAN_CODE: return "code";
      case MD_SPAN_A: return "a";
      case MD_SPAN_IMG: return "img";
      default: return "span";
    }
  }

  void enterSpan(MD_SPANTYPE type, void* detail) {
    Element e;
    e.tag = spanTag(type);
    switch (type) {
      case MD_SPAN_CODE: ++_codeSpans; break;
      case MD_SPAN_A: {
        const auto* a = static_cast<MD_SPAN_A_DETAIL*>(detail);
        e.setAttribute("href", attributeText(a->href));
        if (a->title.size > 0) e.setAttribute("title", attributeText(a->title));
        break;
      }
      case MD_SPAN_IMG: {
        const auto* img = static_cast<MD_SPAN_IMG_DETAIL*>(detail);
        e.setAttribute("src", attributeText(img->src));
        if (img->title.size > 0) e.setAttribute("title", attributeText(img->title));
        ++_images;
        break;
      }
      default: break;
    }
    _stack.push_back(std::move(e));
  }

  void leaveSpan(MD_SPANTYPE type) {
    // md4c can leave a span it never entered ("[](*)*" leaves an `em`): only
    // the span that is open here closes.
    if (_stack.size() < 2 || _stack.back().tag != spanTag(type)) return;
    if (type == MD_SPAN_CODE) --_codeSpans;
    if (type == MD_SPAN_IMG) {
      --_images;
      // The description becomes the `alt` attribute, as written.
      auto& img = _stack.back();
      auto alt = img.textContent();
      img.children.clear();
      img.attributes.insert(img.attributes.begin(), {"alt", std::move(alt)});
    }
    close();
  }

  void text(MD_TEXTTYPE type, std::string_view t) {
    switch (type) {
      case MD_TEXT_NULLCHAR: appendText("\xEF\xBF\xBD"); break;
      case MD_TEXT_BR:
        if (_images > 0) {
          appendText("\n");
        } else {
          _stack.back().children.push_back(Element::element("br"));
        }
        break;
      case MD_TEXT_SOFTBR: appendText("\n"); break;
      case MD_TEXT_ENTITY: appendEntity(MarkdownEntity::decode(t)); break;
      case MD_TEXT_CODE: appendWritten(t); break;
      default:
        if (_images > 0 || _codeSpans > 0 || _codeBlock) {
          appendWritten(t);
        } else {
          appendWithFormulas(t);
        }
        break;
    }
  }

 private:
  void close() {
    if (_stack.size() < 2) return;  // the root stays
    auto e = std::move(_stack.back());
    _stack.pop_back();
    if (_options.underline && e.tag != "code" && e.tag != "pre" && e.tag != "img") {
      if (_signs) pairUnderlines(e);
      if (_literalSigns) restoreLiteralSigns(e);
    }
    auto& siblings = _stack.back().children;
    // Room for a few at once rather than growing one by one.
    if (siblings.empty()) siblings.reserve(4);
    siblings.push_back(std::move(e));
  }

  // A "¬" written as an entity is a sign to show, never an underline mark:
  // it waits as a NUL byte (md4c reports NUL characters apart, so no text
  // holds one) until its container has been paired.
  void appendEntity(std::string decoded) {
    if (_options.underline && _images == 0 && decoded.find(kUnderline) != std::string::npos) {
      for (auto at = decoded.find(kUnderline); at != std::string::npos; at = decoded.find(kUnderline, at + 1)) {
        decoded.replace(at, kUnderline.size(), 1, kLiteralSign);
      }
      _literalSigns = true;
    }
    appendText(decoded);
  }

  static void restoreLiteralSigns(Element& container) {
    auto restore = [](std::string& t) {
      for (auto at = t.find(kLiteralSign); at != std::string::npos; at = t.find(kLiteralSign, at + kUnderline.size())) {
        t.replace(at, 1, kUnderline);
      }
    };
    for (auto& child : container.children) {
      if (child.isText()) {
        restore(child.text);
      } else if (child.tag == "u") {
        for (auto& inner : child.children) {
          if (inner.isText()) restore(inner.text);
        }
      }
    }
  }

  std::string attributeText(const MD_ATTRIBUTE& a) const {
    std::string out;
    for (unsigned i = 0; a.substr_offsets[i] < a.size; ++i) {
      const std::string_view piece(a.text + a.substr_offsets[i], a.substr_offsets[i + 1] - a.substr_offsets[i]);
      if (a.substr_types[i] == MD_TEXT_ENTITY) {
        out += MarkdownEntity::decode(piece);
      } else if (a.substr_types[i] == MD_TEXT_NULLCHAR) {
        out += "\xEF\xBF\xBD";
      } else {
        out += piece;
      }
    }
    return written(out);
  }

  // Text with each placeholder turned back into what it stood for.
  std::string written(std::string_view t) const {
    std::string out;
    std::size_t copied = 0;
    for (auto i = t.find('\xF3'); i != std::string_view::npos; i = t.find('\xF3', i)) {
      const auto index = placeholderAt(t, i);
      if (!index || *index >= _table.size()) {
        ++i;
        continue;
      }
      out.append(t.substr(copied, i - copied));
      out += _table[*index].written;
      i = copied = i + 4;
    }
    out.append(t.substr(copied));
    return out;
  }

  void appendText(std::string_view t) {
    if (t.empty()) return;
    _signs = _signs || t.find(kUnderline.back()) != std::string_view::npos;
    auto& children = _stack.back().children;
    if (!children.empty() && children.back().isText()) {
      children.back().text += t;
    } else {
      children.push_back(Element::textNode(std::string(t)));
    }
  }

  void appendWritten(std::string_view t) { appendText(written(t)); }

  void appendWithFormulas(std::string_view t) {
    std::size_t plain = 0;
    for (auto i = t.find('\xF3'); i != std::string_view::npos; i = t.find('\xF3', i)) {
      const auto index = placeholderAt(t, i);
      if (!index || *index >= _table.size()) {
        ++i;
        continue;
      }
      appendPlain(t.substr(plain, i - plain));
      const auto& p = _table[*index];
      if (p.isFormula) {
        auto latex = Element::element("latex", {Element::textNode(p.formula)});
        latex.setAttribute("MathStyle", p.display ? "display" : "text");
        latex.setAttribute("source", p.written);
        _stack.back().children.push_back(std::move(latex));
      } else {
        appendText(p.written);
      }
      i += 4;
      plain = i;
    }
    appendPlain(t.substr(plain));
  }

  // Plain running text, with emoji short codes read.
  void appendPlain(std::string_view t) {
    if (!_options.emoji || t.find(':') == std::string_view::npos) {
      appendText(t);
      return;
    }
    appendText(sheet_content_emoji::replaceShortCodes(t));
  }

  // "¬" signs paired within one inline container: the run between two of
  // them, at the same level, becomes a `u` element.
  static void pairUnderlines(Element& container) {
    auto& children = container.children;
    bool any = false;
    for (const auto& c : children) {
      if (c.isText() && c.text.find(kUnderline) != std::string::npos) {
        any = true;
        break;
      }
    }
    if (!any) return;
    // Split the text nodes at each sign, the signs kept as nodes of their own.
    std::vector<Element> pieces;
    for (auto& c : children) {
      if (!c.isText()) {
        pieces.push_back(std::move(c));
        continue;
      }
      std::string_view t = c.text;
      for (auto at = t.find(kUnderline); at != std::string_view::npos; at = t.find(kUnderline)) {
        if (at > 0) pieces.push_back(Element::textNode(std::string(t.substr(0, at))));
        pieces.push_back(Element::textNode(std::string(kUnderline)));
        t.remove_prefix(at + kUnderline.size());
      }
      if (!t.empty()) pieces.push_back(Element::textNode(std::string(t)));
    }
    auto isSign = [](const Element& e) { return e.isText() && e.text == kUnderline; };
    std::vector<Element> out;
    std::size_t i = 0;
    while (i < pieces.size()) {
      if (isSign(pieces[i])) {
        std::size_t j = i + 1;
        while (j < pieces.size() && !isSign(pieces[j])) ++j;
        if (j < pieces.size() && j > i + 1) {
          auto u = Element::element("u");
          for (std::size_t k = i + 1; k < j; ++k) u.children.push_back(std::move(pieces[k]));
          out.push_back(std::move(u));
          i = j + 1;
          continue;
        }
      }
      out.push_back(std::move(pieces[i]));
      ++i;
    }
    // Neighbouring text nodes join again.
    children.clear();
    for (auto& e : out) {
      if (e.isText() && !children.empty() && children.back().isText()) {
        children.back().text += e.text;
      } else {
        children.push_back(std::move(e));
      }
    }
  }

  const std::vector<Protected>& _table;
  const SheetMarkdownParserOptions& _options;
  std::vector<Element> _stack;
  int _codeSpans = 0;
  int _images = 0;
  bool _codeBlock = false;
  bool _literalSigns = false;
  bool _signs = false;  // whether any text holds a "¬" byte: no pairing to do otherwise
};

int onEnterBlock(MD_BLOCKTYPE type, void* detail, void* user) {
  static_cast<TreeBuilder*>(user)->enterBlock(type, detail);
  return 0;
}
int onLeaveBlock(MD_BLOCKTYPE type, void*, void* user) {
  static_cast<TreeBuilder*>(user)->leaveBlock(type);
  return 0;
}
int onEnterSpan(MD_SPANTYPE type, void* detail, void* user) {
  static_cast<TreeBuilder*>(user)->enterSpan(type, detail);
  return 0;
}
int onLeaveSpan(MD_SPANTYPE type, void*, void* user) {
  static_cast<TreeBuilder*>(user)->leaveSpan(type);
  return 0;
}
int onText(MD_TEXTTYPE type, const MD_CHAR* t, MD_SIZE size, void* user) {
  static_cast<TreeBuilder*>(user)->text(type, std::string_view(t, size));
  return 0;
}

std::vector<Element> parseWithMd4c(std::string_view chunk, const std::vector<bool>& fenced,
                                   const SheetMarkdownParserOptions& options) {
  std::vector<Protected> table;
  const auto prepared = protect(chunk, fenced, options.inlineMath, table);
  TreeBuilder builder(table, options);
  MD_PARSER parser{};
  parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
  parser.enter_block = onEnterBlock;
  parser.leave_block = onLeaveBlock;
  parser.enter_span = onEnterSpan;
  parser.leave_span = onLeaveSpan;
  parser.text = onText;
  md_parse(prepared.data(), static_cast<MD_SIZE>(prepared.size()), &parser, &builder);
  return builder.take();
}

// Cells of a pipe-table row as written: outer bars dropped, split at bars
// that no backslash escapes, "\|" read as "|", trimmed.
std::vector<std::string> rawCells(std::string_view row) {
  auto line = text::trim(row);
  if (!line.empty() && line.front() == '|') line.remove_prefix(1);
  if (!line.empty() && line.back() == '|' && (line.size() < 2 || line[line.size() - 2] != '\\')) line.remove_suffix(1);
  std::vector<std::string> cells;
  std::string cell;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell += '|';
      ++i;
    } else if (line[i] == '|') {
      cells.emplace_back(text::trim(cell));
      cell.clear();
    } else {
      cell += line[i];
    }
  }
  cells.emplace_back(text::trim(cell));
  return cells;
}

const sheet_content_regex::Regex& delimiterRowPattern() {
  static const sheet_content_regex::Regex pattern(R"(^ {0,3}\|?[ \t]*:?-+:?[ \t]*(?:\|[ \t]*:?-+:?[ \t]*)*\|?[ \t]*$)");
  return pattern;
}

// A GitHub table at lines[i] read without inline parsing: its element and the
// lines it takes, or nothing when there is no table there.
std::optional<std::pair<Element, std::size_t>> rawTableAt(const std::vector<std::string_view>& lines, std::size_t i) {
  if (i + 1 >= lines.size() || lines[i].find('|') == std::string_view::npos) return std::nullopt;
  if (!delimiterRowPattern().search(lines[i + 1])) return std::nullopt;
  const auto header = rawCells(lines[i]);
  if (rawCells(lines[i + 1]).size() != header.size()) return std::nullopt;
  auto makeRow = [&](std::vector<std::string> cells, const char* tag) {
    cells.resize(header.size());
    auto tr = Element::element("tr");
    for (auto& cell : cells) tr.children.push_back(Element::element(tag, {Element::textNode(std::move(cell))}));
    for (auto& cell : tr.children) {
      if (cell.children.front().text.empty()) cell.children.clear();
    }
    return tr;
  };
  auto table = Element::element("table", {Element::element("thead", {makeRow(header, "th")})});
  auto body = Element::element("tbody");
  std::size_t j = i + 2;
  for (; j < lines.size() && !text::isBlank(lines[j]); ++j) body.children.push_back(makeRow(rawCells(lines[j]), "td"));
  if (!body.children.empty()) table.children.push_back(std::move(body));
  return std::make_pair(std::move(table), j - i);
}

bool isFenceOpen(std::string_view line, char& fenceChar, std::size_t& fenceLength) {
  std::size_t indent = 0;
  while (indent < line.size() && indent < 4 && line[indent] == ' ') ++indent;
  if (indent > 3 || indent >= line.size()) return false;
  const char c = line[indent];
  if (c != '`' && c != '~') return false;
  std::size_t n = indent;
  while (n < line.size() && line[n] == c) ++n;
  if (n - indent < 3) return false;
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
  if (n - indent < fenceLength) return false;
  return text::isBlank(line.substr(n));
}

bool isDisplayMathLine(std::string_view line) { return line == "$$" || line == "$"; }

// "\[formula\]" alone on its line: the formula.
std::optional<std::string> oneLineDisplayMath(std::string_view line) {
  const auto t = text::trim(line);
  if (t.size() < 4 || !text::startsWith(t, "\\[") || !text::endsWith(t, "\\]")) return std::nullopt;
  return std::string(text::trim(t.substr(2, t.size() - 4)));
}

Element displayMath(std::string formula, std::string source) {
  auto latex = Element::element("latex", {Element::textNode(std::move(formula))});
  latex.setAttribute("MathStyle", "display");
  latex.setAttribute("source", std::move(source));
  return Element::element("p", {std::move(latex)});
}

class LinePass {
 public:
  explicit LinePass(const SheetMarkdownParserOptions& options) : _options(options) {}

  std::vector<Element> run(std::string_view markdown) {
    const auto lines = text::splitLines(markdown);
    bool inFence = false;
    char fenceChar = 0;
    std::size_t fenceLength = 0;
    for (std::size_t i = 0; i < lines.size();) {
      const auto line = lines[i];
      if (inFence) {
        if (isFenceClose(line, fenceChar, fenceLength)) inFence = false;
        addLine(line, true);
        ++i;
        continue;
      }
      if (isFenceOpen(line, fenceChar, fenceLength)) {
        inFence = true;
        addLine(line, true);
        ++i;
        continue;
      }
      if (_options.spacers && line == text::kNoBreakSpace) {
        emit(Element::element("sheet-spacer"));
        ++i;
        continue;
      }
      if (_options.quotes && SheetContentQuoteBlockSyntax::pattern(line)) {
        if (auto quote = SheetContentQuoteBlockSyntax::parse(lines, i)) {
          emit(std::move(quote->element));
          i += quote->lineCount;
          continue;
        }
      }
      if (_options.displayMath) {
        if (auto formula = oneLineDisplayMath(line)) {
          emit(displayMath(std::move(*formula), std::string(text::trim(line))));
          ++i;
          continue;
        }
        if (isDisplayMathLine(line)) {
          std::vector<std::string_view> body;
          std::size_t j = i + 1;
          bool closed = false;
          for (; j < lines.size(); ++j) {
            if (isDisplayMathLine(lines[j])) {
              closed = true;
              break;
            }
            if (oneLineDisplayMath(lines[j])) break;
            body.push_back(lines[j]);
          }
          const auto end = closed ? j + 1 : j;
          std::vector<std::string_view> written(lines.begin() + static_cast<std::ptrdiff_t>(i),
                                                lines.begin() + static_cast<std::ptrdiff_t>(end));
          emit(displayMath(std::string(text::trim(text::join(body, "\n"))), text::join(written, "\n")));
          i = end;
          continue;
        }
      }
      if (_options.alignmentMarkers) {
        if (const auto align = alignmentOf(line); !align.empty()) {
          flush();
          // Applied to the block that follows directly; dropped otherwise.
          if (i + 1 < lines.size() && !text::isBlank(lines[i + 1])) _pendingAlign = std::string(align);
          ++i;
          continue;
        }
      }
      if (!_options.inlineInTableCells) {
        if (auto table = rawTableAt(lines, i)) {
          emit(std::move(table->first));
          i += table->second;
          continue;
        }
      }
      addLine(line, false);
      ++i;
    }
    flush();
    return std::move(_out);
  }

 private:
  void addLine(std::string_view line, bool fenced) {
    // md4c takes a delimiter row of another width than its header row; GitHub
    // does not, and such lines stay text: the escaped first sign says so.
    if (!fenced && _previous && _previous->find('|') != std::string_view::npos &&
        delimiterRowPattern().search(line) && rawCells(*_previous).size() != rawCells(line).size()) {
      _chunk += '\\';
    }
    _previous = fenced || text::isBlank(line) ? std::nullopt : std::optional<std::string_view>(line);
    _chunk.append(line);
    _chunk += '\n';
    _fenced.push_back(fenced);
  }

  void emit(Element e) {
    flush();
    _previous.reset();
    _pendingAlign.reset();
    _out.push_back(std::move(e));
  }

  void flush() {
    _previous.reset();
    if (_chunk.empty()) return;
    auto parsed = parseWithMd4c(_chunk, _fenced, _options);
    _chunk.clear();
    _fenced.clear();
    if (_pendingAlign && !parsed.empty() && isHeadingOrParagraph(parsed.front())) {
      parsed.front().setAttribute("align", *_pendingAlign);
    }
    _pendingAlign.reset();
    _out.insert(_out.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  }

  const SheetMarkdownParserOptions& _options;
  std::string _chunk;
  std::vector<bool> _fenced;
  std::optional<std::string> _pendingAlign;
  std::optional<std::string_view> _previous;  // the chunk's last line, when it could head a table
  std::vector<Element> _out;
};

}  // namespace sheet_markdown_parser_detail

std::vector<SheetMarkdownElement> SheetMarkdownParser::parse(std::string_view markdown,
                                                             const SheetMarkdownParserOptions& options) {
  return sheet_markdown_parser_detail::LinePass(options).run(markdown);
}

}  // namespace quorvel
