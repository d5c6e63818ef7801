#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_markdown_parser.hpp"

#include <array>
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
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_sheet_image_storage.hpp"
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
          .inlineInTableCells = true,
          .sizedImages = true};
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
// A stand-in line ("###### " and a placeholder) keeps the place of one of the
// dialect's own blocks, or marks where the next run of Markdown starts, when
// a text is read in one md4c run: an ATX heading ends whatever block is open
// and joins none, as the end of a separate run did.
enum class StandIn : unsigned char { none, element, runStart };

struct Protected {
  std::string written;  // as it stood in the text
  std::string formula;  // empty for a stand-in of an input character
  bool display = false;
  bool isFormula = false;
  StandIn standIn = StandIn::none;
  std::size_t element = 0;  // StandIn::element: its index among the own blocks
  std::string_view align;   // StandIn::runStart: the alignment for the run's first block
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


// A task's box ("[ ]", "[x]") after the list markers opening the line at
// `at` (quote markers and blanks around them): where the box ends. md4c reads
// it as the box; it is not a bracket formula's opening ("[ ] [ a ]").
std::optional<std::size_t> taskBoxEnd(std::string_view s, std::size_t at) {
  std::size_t i = at;
  bool marker = false;
  for (;;) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i >= s.size()) return std::nullopt;
    if (s[i] == '>') {
      ++i;
      continue;
    }
    std::size_t end = i;
    if (s[i] == '-' || s[i] == '+' || s[i] == '*') {
      end = i + 1;
    } else {
      while (end < s.size() && end - i < 9 && s[end] >= '0' && s[end] <= '9') ++end;
      if (end == i || end >= s.size() || (s[end] != '.' && s[end] != ')')) break;
      ++end;
    }
    if (end >= s.size() || (s[end] != ' ' && s[end] != '\t')) break;
    marker = true;
    i = end;
  }
  if (!marker || !text::opensTaskBox(s.substr(i))) return std::nullopt;
  return i + 3;
}

// Whether `protect` may act on the byte: a line feed, a placeholder's lead
// byte, a backtick, an escape, a formula's or a link's or an image's opening.
// One table per setting of `formulas`: the scan runs over every byte.
using ProtectStops = std::array<bool, 256>;
constexpr ProtectStops protectStops(bool formulas) {
  ProtectStops stops{};
  for (const unsigned char c : std::string_view("\n\xF3`\\[!")) stops[c] = true;
  stops['$'] = stops['('] = formulas;
  return stops;
}

// The chunk with its formulas replaced by placeholders. Fenced lines are
// marked in `fenced` (one flag per line) and left alone, as are code spans.
// A sized image's destination goes in angle brackets, which md4c reads whole,
// blank and size included; only where the image's syntax is read as such, so
// that code, formulas and a run of code over its "]" keep their text.
// Appends to `out`.
void protect(std::string_view chunk, const std::vector<bool>& fenced, const SheetMarkdownParserOptions& options,
             std::vector<Protected>& table, std::string& out) {
  const bool formulas = options.inlineMath;
  out.reserve(out.size() + chunk.size());
  // The sized image whose alternative text is being read.
  std::optional<SheetContentSheetImageStorage::SizedImageSyntax> image;
  std::size_t line = 0;
  std::size_t i = 0;
  auto add = [&](Protected p) {
    if (table.size() >= kMaximumPlaceholders) return false;
    appendPlaceholder(out, table.size());
    table.push_back(std::move(p));
    return true;
  };
  // Code is copied as written, but a character of the input that could pass
  // for a placeholder still gets its stand-in: code text is read back
  // through the table too.
  auto copyCode = [&](std::string_view code) {
    std::size_t copied = 0;
    for (auto at = code.find('\xF3'); at != std::string_view::npos; at = code.find('\xF3', at + 1)) {
      if (!placeholderAt(code, at)) continue;
      out.append(code.substr(copied, at - copied));
      if (!add({.written = std::string(code.substr(at, 4))})) out.append(code.substr(at, 4));
      copied = at + 4;
      at += 3;
    }
    out.append(code.substr(copied));
  };
  static constexpr auto kStopsWithFormulas = protectStops(true);
  static constexpr auto kStopsWithoutFormulas = protectStops(false);
  const auto& stops = formulas ? kStopsWithFormulas : kStopsWithoutFormulas;
  bool lineFenced = !fenced.empty() && fenced[0];
  bool lineStart = true;
  while (i < chunk.size()) {
    if (image && i >= image->altEnd) {
      // Reached its "]" straight, or jumped over it (code, a formula, an
      // escape): only the former is the image.
      if (i == image->altEnd) {
        out += "](<";
        copyCode(image->destination);
        out += ">)";
        i = image->end;
      }
      image.reset();
      continue;
    }
    const char c = chunk[i];
    if (c == '\n') {
      out += c;
      ++line;
      ++i;
      lineFenced = line < fenced.size() && fenced[line];
      lineStart = true;
      continue;
    }
    if (lineFenced) {
      const auto end = chunk.find('\n', i);
      const auto stop = end == std::string_view::npos ? chunk.size() : end;
      copyCode(chunk.substr(i, stop - i));
      i = stop;
      continue;
    }
    // Only a line opening with a blank, a list or a quote marker can hold a box.
    if (std::exchange(lineStart, false) && formulas &&
        (c == ' ' || c == '\t' || c == '-' || c == '+' || c == '*' || c == '>' || (c >= '0' && c <= '9'))) {
      if (const auto box = taskBoxEnd(chunk, i)) {
        out.append(chunk.substr(i, *box - i));
        i = *box;
        continue;
      }
    }
    if (placeholderAt(chunk, i)) {
      if (add({.written = std::string(chunk.substr(i, 4))})) {
        i += 4;
        continue;
      }
    }
    if (c == '`') {
      const auto run = text::backtickRun(chunk, i);
      const auto end = text::codeSpanEnd(chunk, i, run);
      const auto stop = end ? *end : i + run;
      for (std::size_t k = i; k < stop; ++k) {
        if (chunk[k] == '\n') ++line;
      }
      lineFenced = line < fenced.size() && fenced[line];
      copyCode(chunk.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (formulas && SheetContentLatexInlineSyntax::mayStartWith(c)) {
      if (auto match = SheetContentLatexInlineSyntax::matchAt(chunk, i)) {
        if (add({.written = std::string(chunk.substr(i, match->length)),
                 .formula = std::move(match->formula),
                 .display = match->display,
                 .isFormula = true})) {
          i += match->length;
          continue;
        }
      }
    }
    if (c == '\\' && i + 1 < chunk.size() && chunk[i + 1] != '\n' && static_cast<unsigned char>(chunk[i + 1]) < 0x80) {
      // An escape: the next character is taken as it is. Only ASCII signs
      // are escaped; a byte beyond is left whole to the rules above (it may
      // open a placeholder).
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
      if (options.sizedImages && !image) image = SheetContentSheetImageStorage::sizedImageAt(chunk, i);
      out += "![";
      i += 2;
      continue;
    }
    // A run of bytes no rule above looks at is copied at once.
    const auto runEnd = image ? image->altEnd : chunk.size();
    std::size_t j = i + 1;
    while (j < runEnd && !stops[static_cast<unsigned char>(chunk[j])]) ++j;
    out.append(chunk.substr(i, j - i));
    i = j;
  }
}

std::string_view alignmentOf(std::string_view line) {
  if (line == ":---") return "left";
  if (line == ":---:") return "center";
  if (line == "---:") return "right";
  if (line == "-::-") return "justify";
  return {};
}

bool isHeadingOrParagraph(const Element& e) {
  return e.is("p") || (e.tag.size() == 2 && e.tag[0] == 'h' && e.tag[1] >= '1' && e.tag[1] <= '6');
}

// Room for a few children at once rather than growing one by one.
void reserveRoom(std::vector<Element>& children) {
  if (children.capacity() == 0) children.reserve(4);
}

// A `latex` element, built in place (formulas are many: no list copied).
void appendLatex(std::vector<Element>& siblings, std::string formula, std::string source, bool display) {
  reserveRoom(siblings);
  auto& latex = siblings.emplace_back();
  latex.tag = "latex";
  latex.attributes.reserve(2);
  latex.attributes.emplace_back("MathStyle", display ? "display" : "text");
  latex.attributes.emplace_back("source", std::move(source));
  latex.children.emplace_back().text = std::move(formula);
}

// Builds the element tree from md4c's callbacks: each open element sits on a
// stack by value and joins its parent when it closes.
class TreeBuilder {
 public:
  // `stack` and `marks` are the caller's, kept from one chunk to the next
  // so that their room is reused. `own` holds the blocks that stand-in lines
  // stand for, when the text has them.
  // With a sink, the top-level blocks go to it rather than into `take()`'s
  // list, until the parse is found to diverge.
  TreeBuilder(const std::vector<Protected>& table, const SheetMarkdownParserOptions& options,
              std::vector<Element>& stack, std::vector<unsigned char>& marks, std::vector<Element>* own = nullptr,
              SheetMarkdownBlockSink* sink = nullptr)
      : _table(table), _options(options), _stack(stack), _marks(marks), _own(own), _sink(sink) {
    _stack.clear();
    _marks.clear();
    push("root");
  }

  // Room for the top-level blocks expected, grown in one step.
  void reserveTop(std::size_t blocks) { _stack.front().children.reserve(blocks); }

  std::vector<Element> take() {
    while (_stack.size() > 1) close();
    return std::move(_stack.front().children);
  }

  // Stand-in lines met where they were put (a heading of their own, right
  // under the root, outside any span); a text where one was not read as
  // separate runs would be.
  std::size_t standInsSeen() const noexcept { return _standInsSeen; }
  bool diverged() const noexcept { return _diverged; }

  void enterBlock(MD_BLOCKTYPE type, void* detail) {
    switch (type) {
      case MD_BLOCK_DOC: return;
      case MD_BLOCK_QUOTE: push("blockquote"); return;
      case MD_BLOCK_UL: push("ul"); return;
      case MD_BLOCK_OL: {
        auto& e = push("ol");
        const auto start = static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start;
        if (start != 1) e.setAttribute("start", std::to_string(start));
        return;
      }
      case MD_BLOCK_LI: {
        auto& e = push("li");
        const auto* li = static_cast<MD_BLOCK_LI_DETAIL*>(detail);
        if (li->is_task) {
          e.setAttribute("class", "task-list-item");
          auto& box = e.children.emplace_back();
          box.tag = "input";
          box.attributes.reserve(2);
          box.attributes.emplace_back("type", "checkbox");
          box.attributes.emplace_back("checked", li->task_mark == ' ' ? "false" : "true");
        }
        return;
      }
      case MD_BLOCK_HR: push("hr"); return;
      case MD_BLOCK_H: {
        const char level[] = {'h', static_cast<char>('0' + static_cast<MD_BLOCK_H_DETAIL*>(detail)->level)};
        push(std::string_view(level, 2));
        return;
      }
      case MD_BLOCK_CODE: {
        const auto* code = static_cast<MD_BLOCK_CODE_DETAIL*>(detail);
        push("pre");
        auto& inner = push("code");
        if (code->lang.size > 0) inner.setAttribute("class", "language-" + attributeText(code->lang));
        _codeBlock = true;
        return;
      }
      case MD_BLOCK_P: push("p"); return;
      case MD_BLOCK_TABLE: push("table"); return;
      case MD_BLOCK_THEAD: push("thead"); return;
      case MD_BLOCK_TBODY: push("tbody"); return;
      case MD_BLOCK_TR: push("tr"); return;
      case MD_BLOCK_TH:
      case MD_BLOCK_TD: {
        auto& e = push(type == MD_BLOCK_TH ? "th" : "td");
        switch (static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align) {
          case MD_ALIGN_LEFT: e.setAttribute("align", "left"); break;
          case MD_ALIGN_CENTER: e.setAttribute("align", "center"); break;
          case MD_ALIGN_RIGHT: e.setAttribute("align", "right"); break;
          default: break;
        }
        return;
      }
      default: push("div"); return;
    }
  }

  void leaveBlock(MD_BLOCKTYPE type) {
    if (type == MD_BLOCK_DOC) return;
    closeOpenSpans();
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

  // The text md4c reads, for looking at what stands before a link's text.
  void setSource(std::string_view source) noexcept { _source = source.data(); }

  void enterSpan(MD_SPANTYPE type, void* detail) {
    auto& e = push(spanTag(type));
    _marks.back() |= kSpanMark;
    if (_inLink) _linkPieces += 2;  // a styled part: written in brackets
    switch (type) {
      case MD_SPAN_CODE: ++_codeSpans; break;
      case MD_SPAN_A: {
        _inLink = true;
        _linkText = nullptr;
        _linkPieces = 0;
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
  }

  void leaveSpan(MD_SPANTYPE type) {
    // md4c can leave a span it never entered ("[](*)*" leaves an `em`): only
    // the span that is open here closes.
    if (_stack.size() < 2 || !_stack.back().is(spanTag(type))) return;
    if (type == MD_SPAN_CODE) --_codeSpans;
    if (type == MD_SPAN_A) {
      _inLink = false;
      // A bare address is one run of text straight from the source; a
      // written link's text follows its "[".
      if (_options.markBareLinks && _linkPieces == 1 && _linkText != nullptr &&
          (_linkText == _source || _linkText[-1] != '[')) {
        _stack.back().setAttribute("bare", "");
      }
    }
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
    if (_inLink) {
      if (_linkPieces == 0 && type == MD_TEXT_NORMAL) _linkText = t.data();
      _linkPieces += type == MD_TEXT_NORMAL ? 1 : 2;
    }
    switch (type) {
      case MD_TEXT_NULLCHAR: appendText("\xEF\xBF\xBD"); break;
      case MD_TEXT_BR:
        if (_images > 0) {
          appendText("\n");
        } else {
          auto& children = _stack.back().children;
          reserveRoom(children);
          children.emplace_back().tag = "br";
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
  // md4c can leave a block with a span of it still open (a strikethrough
  // whose closing "~" sat in a link's address): it closes with its block,
  // rather than taking the blocks after it in.
  void closeOpenSpans() {
    while (_stack.size() > 1 && (_marks.back() & kSpanMark) != 0) {
      const auto& tag = _stack.back().tag;
      MD_SPANTYPE type = MD_SPAN_EM;
      for (const auto candidate : {MD_SPAN_EM, MD_SPAN_STRONG, MD_SPAN_DEL, MD_SPAN_CODE, MD_SPAN_A, MD_SPAN_IMG}) {
        if (spanTag(candidate) == tag) type = candidate;
      }
      const auto open = _stack.size();
      leaveSpan(type);
      if (_stack.size() == open) close();
    }
  }

  // A new open element, built in place on the stack.
  Element& push(std::string_view tag) {
    auto& e = _stack.emplace_back();
    e.tag = tag;
    _marks.push_back(0);
    return e;
  }

  void close() {
    if (_stack.size() < 2) return;  // the root stays
    if (_openStandIn && _stack.size() == 2) {
      closeStandIn();
      return;
    }
    // Finished where it stands, then moved once into its parent.
    auto& e = _stack.back();
    const auto marks = _marks.back();
    if ((marks & (kSignMark | kLiteralMark)) != 0 && _options.underline && !e.is("code") && !e.is("pre") &&
        !e.is("img")) {
      if (marks & kSignMark) pairUnderlines(e);
      if (marks & kLiteralMark) restoreLiteralSigns(e);
    }
    if (_awaitingFirst && _stack.size() == 2) {
      // The first block of a run takes the alignment marked before it.
      _awaitingFirst = false;
      if (!_alignNext.empty() && isHeadingOrParagraph(e)) e.setAttribute("align", std::string(_alignNext));
    }
    if (_stack.size() == 2 && delivering()) {
      _sink->onBlock(std::move(e));
    } else {
      auto& siblings = _stack[_stack.size() - 2].children;
      reserveRoom(siblings);
      siblings.push_back(std::move(e));
    }
    _stack.pop_back();
    _marks.pop_back();
  }

  bool delivering() const noexcept { return _sink != nullptr && !_diverged; }

  void openStandIn(std::size_t index) {
    if (_own != nullptr && !_openStandIn && _stack.size() == 2 && _stack.back().is("h6") &&
        _stack.back().children.empty() && _codeSpans == 0 && _images == 0 && !_codeBlock) {
      _openStandIn = index;
    } else {
      _diverged = true;
    }
  }

  void closeStandIn() {
    const auto& entry = _table[*_openStandIn];
    _openStandIn.reset();
    if (!_stack.back().children.empty()) _diverged = true;
    _stack.pop_back();
    _marks.pop_back();
    ++_standInsSeen;
    if (entry.standIn == StandIn::element) {
      _awaitingFirst = false;
      auto& own = (*_own)[entry.element];
      if (delivering()) {
        _sink->onBlock(std::move(own));
        own = Element{};
      } else {
        auto& siblings = _stack.back().children;
        reserveRoom(siblings);
        siblings.push_back(std::move(own));
      }
    } else {
      _awaitingFirst = true;
      _alignNext = entry.align;
    }
  }

  // A "¬" written as an entity is a sign to show, never an underline mark:
  // it waits as a NUL byte (md4c reports NUL characters apart, so no text
  // holds one) until its container has been paired.
  void appendEntity(std::string decoded) {
    if (_options.underline && _images == 0 && decoded.find(kUnderline) != std::string::npos) {
      for (auto at = decoded.find(kUnderline); at != std::string::npos; at = decoded.find(kUnderline, at + 1)) {
        decoded.replace(at, kUnderline.size(), 1, kLiteralSign);
      }
      _marks.back() |= kLiteralMark;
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
      } else if (child.is("u")) {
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
    if (t.find(kUnderline.back()) != std::string_view::npos) _marks.back() |= kSignMark;
    auto& children = _stack.back().children;
    if (!children.empty() && children.back().isText()) {
      children.back().text += t;
    } else {
      reserveRoom(children);
      children.emplace_back().text = t;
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
      if (p.standIn != StandIn::none) {
        openStandIn(*index);
      } else if (p.isFormula) {
        appendLatex(_stack.back().children, p.formula, p.written, p.display);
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
    auto& children = _stack.back().children;
    if (children.empty() || !children.back().isText()) {
      reserveRoom(children);
      children.emplace_back();
    }
    auto& target = children.back().text;
    const auto from = target.size();
    sheet_content_emoji::appendReplacingShortCodes(target, t);
    if (target.find(kUnderline.back(), from) != std::string::npos) _marks.back() |= kSignMark;
  }

  // "¬" signs paired within one inline container: the run between two of
  // them, at the same level, becomes a `u` element. The children are cut into
  // pieces (a child, a part of a text between signs, a sign) that only point
  // into them; nodes are made once the pairs are known.
  static void pairUnderlines(Element& container) {
    auto& children = container.children;
    struct Piece {
      std::size_t child;  // the child it is, or the text it lies in
      std::size_t begin = 0;
      std::size_t end = 0;
      bool sign = false;
      bool part = false;  // a part of a text child rather than the child itself
    };
    std::vector<Piece> pieces;
    pieces.reserve(children.size() + 8);
    bool any = false;
    for (std::size_t c = 0; c < children.size(); ++c) {
      const auto& child = children[c];
      if (!child.isText()) {
        pieces.push_back({c});
        continue;
      }
      const std::string_view t = child.text;
      if (t.empty()) continue;
      auto at = t.find(kUnderline);
      if (at == std::string_view::npos) {
        pieces.push_back({c, 0, t.size(), false, true});
        continue;
      }
      any = true;
      std::size_t from = 0;
      for (; at != std::string_view::npos; at = t.find(kUnderline, from)) {
        if (at > from) pieces.push_back({c, from, at, false, true});
        pieces.push_back({c, at, at + kUnderline.size(), true, true});
        from = at + kUnderline.size();
      }
      if (from < t.size()) pieces.push_back({c, from, t.size(), false, true});
    }
    if (!any) return;
    auto textOf = [&](const Piece& p) {
      return std::string_view(children[p.child].text).substr(p.begin, p.end - p.begin);
    };
    // A text without signs is one piece, the only one pointing into it:
    // its node is moved rather than copied.
    auto whole = [&](const Piece& p) { return !p.part || (p.begin == 0 && p.end == children[p.child].text.size()); };
    auto nodeOf = [&](const Piece& p) {
      return whole(p) ? std::move(children[p.child]) : Element::textNode(std::string(textOf(p)));
    };
    std::vector<Element> out;
    out.reserve(pieces.size());
    // Neighbouring text joins, as it stood before the cut.
    auto appendText = [&](std::string_view t) {
      if (!out.empty() && out.back().isText()) {
        out.back().text += t;
      } else {
        out.push_back(Element::textNode(std::string(t)));
      }
    };
    std::size_t i = 0;
    while (i < pieces.size()) {
      if (pieces[i].sign) {
        std::size_t j = i + 1;
        while (j < pieces.size() && !pieces[j].sign) ++j;
        if (j < pieces.size() && j > i + 1) {
          auto u = Element::element("u");
          u.children.reserve(j - i - 1);
          for (std::size_t k = i + 1; k < j; ++k) u.children.push_back(nodeOf(pieces[k]));
          out.push_back(std::move(u));
          i = j + 1;
          continue;
        }
      }
      if (pieces[i].part && (!whole(pieces[i]) || (!out.empty() && out.back().isText()))) {
        appendText(textOf(pieces[i]));
      } else {
        out.push_back(std::move(children[pieces[i].child]));
      }
      ++i;
    }
    children = std::move(out);
  }

  const std::vector<Protected>& _table;
  const SheetMarkdownParserOptions& _options;
  std::vector<Element>& _stack;
  std::vector<unsigned char>& _marks;  // per open element, see kSignMark
  std::vector<Element>* _own;
  SheetMarkdownBlockSink* _sink;
  std::optional<std::size_t> _openStandIn;  // the table entry of the stand-in heading open now
  std::size_t _standInsSeen = 0;
  bool _diverged = false;
  bool _awaitingFirst = false;  // a run started and none of its blocks closed yet
  std::string_view _alignNext;  // for that first block
  int _codeSpans = 0;
  int _images = 0;
  bool _codeBlock = false;
  // The link open now (md4c nests none): where its text starts in the
  // source, and its pieces (a run of text counts one, anything else two).
  const char* _source = nullptr;
  bool _inLink = false;
  const char* _linkText = nullptr;
  int _linkPieces = 0;
  // Per open element: whether its own text holds a "¬" byte or a sign
  // written as an entity; pairing only looks at an element's own text, so
  // elements without either are closed as they are.
  static constexpr unsigned char kSignMark = 1;
  static constexpr unsigned char kLiteralMark = 2;
  static constexpr unsigned char kSpanMark = 4;  // opened by md4c's enter_span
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

void runMd4c(std::string_view prepared, TreeBuilder& builder) {
  builder.setSource(prepared);
  MD_PARSER parser{};
  parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
  parser.enter_block = onEnterBlock;
  parser.leave_block = onLeaveBlock;
  parser.enter_span = onEnterSpan;
  parser.leave_span = onLeaveSpan;
  parser.text = onText;
  md_parse(prepared.data(), static_cast<MD_SIZE>(prepared.size()), &parser, &builder);
}

// What the parse of one chunk needs, kept for the next chunk of the text.
struct ChunkScratch {
  std::vector<Protected> table;
  std::string prepared;
  std::vector<Element> stack;
  std::vector<unsigned char> marks;
};

// The scratch space of the last parse on this thread, kept for the next one
// (a read view parses hundreds of small segments in a row). A parse takes it
// and gives it back, so that a nested parse would only start without it.
std::optional<ChunkScratch>& spareScratch() {
  thread_local std::optional<ChunkScratch> spare;
  return spare;
}

ChunkScratch takeScratch() {
  auto& spare = spareScratch();
  if (!spare) return {};
  auto scratch = std::move(*spare);
  spare.reset();
  return scratch;
}

void giveBackScratch(ChunkScratch scratch) {
  // The text of a very long sheet is not kept.
  constexpr std::size_t kKeptText = 1 << 20;
  if (scratch.prepared.capacity() > kKeptText) return;
  scratch.table.clear();
  scratch.prepared.clear();
  scratch.stack.clear();
  scratch.marks.clear();
  spareScratch() = std::move(scratch);
}

std::vector<Element> parseWithMd4c(std::string_view chunk, const std::vector<bool>& fenced,
                                   const SheetMarkdownParserOptions& options, ChunkScratch& scratch) {
  auto& table = scratch.table;
  table.clear();
  scratch.prepared.clear();
  protect(chunk, fenced, options, table, scratch.prepared);
  const auto& prepared = scratch.prepared;
  TreeBuilder builder(table, options, scratch.stack, scratch.marks);
  runMd4c(prepared, builder);
  return builder.take();
}

// A pipe-table row without its outer bars.
std::string_view rowInner(std::string_view row) {
  auto line = text::trim(row);
  if (!line.empty() && line.front() == '|') line.remove_prefix(1);
  if (!line.empty() && line.back() == '|' && (line.size() < 2 || line[line.size() - 2] != '\\')) line.remove_suffix(1);
  return line;
}

// Cells of a pipe-table row as written (outer bars dropped, split at bars
// that no backslash escapes, "\|" read as "|", trimmed), as `tag` children
// of `row`, exactly `columns` of them: cells past them are dropped, missing
// ones empty.
void appendRawCells(std::string_view written, std::string_view tag, std::size_t columns, Element& row) {
  const auto line = rowInner(written);
  row.children.reserve(columns);
  std::string cell;  // a cell's text when it holds an escaped bar
  std::size_t from = 0;  // the cell's bytes not yet copied
  auto addCell = [&](std::size_t to) {
    if (row.children.size() == columns) return;
    auto& c = row.children.emplace_back();
    c.tag = tag;
    std::string_view text;
    if (cell.empty()) {
      text = text::trim(line.substr(from, to - from));
    } else {
      cell.append(line.substr(from, to - from));
      text = text::trim(cell);
    }
    if (!text.empty()) c.children.emplace_back().text = text;
    cell.clear();
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      cell.append(line.substr(from, i - from));
      cell += '|';
      from = ++i + 1;
    } else if (line[i] == '|') {
      addCell(i);
      from = i + 1;
    }
  }
  addCell(line.size());
  while (row.children.size() < columns) row.children.emplace_back().tag = tag;
}

// How many cells appendRawCells finds in the row.
std::size_t rawCellCount(std::string_view row) {
  const auto line = rowInner(row);
  std::size_t count = 1;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
      ++i;
    } else if (line[i] == '|') {
      ++count;
    }
  }
  return count;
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
  const auto columns = rawCellCount(lines[i]);
  if (rawCellCount(lines[i + 1]) != columns) return std::nullopt;
  std::size_t end = i + 2;
  while (end < lines.size() && !text::isBlank(lines[end])) ++end;
  Element table;
  table.tag = "table";
  table.children.reserve(end > i + 2 ? 2 : 1);
  auto& head = table.children.emplace_back();
  head.tag = "thead";
  auto& headRow = head.children.emplace_back();
  headRow.tag = "tr";
  appendRawCells(lines[i], "th", columns, headRow);
  if (end > i + 2) {
    auto& body = table.children.emplace_back();
    body.tag = "tbody";
    body.children.reserve(end - i - 2);
    for (std::size_t j = i + 2; j < end; ++j) {
      auto& row = body.children.emplace_back();
      row.tag = "tr";
      appendRawCells(lines[j], "td", columns, row);
    }
  }
  return std::make_pair(std::move(table), end - i);
}

// "\\[formula\\]" alone on its line: the formula.
std::optional<std::string> oneLineDisplayMath(std::string_view line) {
  if (!text::isOneLineDisplayMath(line)) return std::nullopt;
  const auto t = text::trim(line);
  return std::string(text::trim(t.substr(2, t.size() - 4)));
}

Element displayMath(std::string formula, std::string source) {
  auto p = Element::element("p");
  appendLatex(p.children, std::move(formula), std::move(source), true);
  return p;
}

// Whether the line opens with a letter, a digit or one of "#*+![(": none of
// the dialect's own blocks (nor a fence) can start there.
bool opensPlainly(std::string_view line) {
  if (line.empty()) return false;
  const char c = line.front();
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#' || c == '*' ||
         c == '+' || c == '!' || c == '[' || c == '(';
}

class LinePass {
 public:
  explicit LinePass(const SheetMarkdownParserOptions& options, SheetMarkdownBlockSink* sink = nullptr)
      : _options(options), _sink(sink), _scratch(takeScratch()) {}
  ~LinePass() { giveBackScratch(std::move(_scratch)); }
  LinePass(const LinePass&) = delete;
  LinePass& operator=(const LinePass&) = delete;

  // One md4c run over the whole text, the own blocks kept in place by
  // stand-in lines (hundreds of small runs cost more than md4c's reading).
  // Separate runs, one between two own blocks, where one run would not read
  // the same: link reference definitions reach across runs, and a stand-in
  // found anywhere but where it was put.
  std::vector<Element> run(std::string_view markdown) {
    const auto lines = text::splitLines(markdown);
    if (markdown.find("]:") == std::string_view::npos) {
      _oneRun = true;
      pass(lines, markdown.size());
      if (auto out = parseOneRun()) return std::move(*out);
      if (_sink != nullptr) _sink->onRestart();
      reset();
    }
    _oneRun = false;
    pass(lines, markdown.size());
    if (_sink != nullptr) {
      for (auto& e : _out) {
        _sink->onBlock(std::move(e));
        e = Element{};
      }
      _out.clear();
    }
    return std::move(_out);
  }

 private:
  void pass(const std::vector<std::string_view>& lines, std::size_t size) {
    _chunk.reserve(size + 16);
    _inFence = false;
    for (std::size_t i = 0; i < lines.size();) {
      const auto line = lines[i];
      if (_inFence) {
        if (text::isFenceClose(line, _fenceChar, _fenceLength)) _inFence = false;
        addLine(line, true);
        ++i;
        continue;
      }
      // Running text, a heading, a list item, an image: no fence, spacer,
      // quote, display maths or alignment marker opens so.
      if (!opensPlainly(line)) {
        if (const auto taken = ownBlockAt(lines, i)) {
          i += taken;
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
  }

  // A fence's opening line or one of the dialect's own blocks at lines[i],
  // taken: the lines it took, none when there is none.
  std::size_t ownBlockAt(const std::vector<std::string_view>& lines, std::size_t i) {
    const auto line = lines[i];
    if (text::isFenceOpen(line, _fenceChar, _fenceLength)) {
      _inFence = true;
      addLine(line, true);
      return 1;
    }
    if (_options.spacers && line == text::kNoBreakSpace) {
      emit(Element::element("sheet-spacer"));
      return 1;
    }
    if (_options.quotes && SheetContentQuoteBlockSyntax::pattern(line)) {
      if (auto quote = SheetContentQuoteBlockSyntax::parse(lines, i)) {
        emit(std::move(quote->element));
        return quote->lineCount;
      }
    }
    if (_options.displayMath) {
      if (auto formula = oneLineDisplayMath(line)) {
        emit(displayMath(std::move(*formula), std::string(text::trim(line))));
        return 1;
      }
      if (text::isDisplayMathLine(line)) {
        std::vector<std::string_view> body;
        std::size_t j = i + 1;
        bool closed = false;
        for (; j < lines.size(); ++j) {
          if (text::isDisplayMathLine(lines[j])) {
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
        return end - i;
      }
    }
    if (_options.alignmentMarkers) {
      if (const auto align = alignmentOf(line); !align.empty()) {
        flush();
        // Applied to the block that follows directly; dropped otherwise. A
        // blank line is one of blanks and tabs alone, as Markdown has it: a
        // line of no-break spaces opens a paragraph.
        if (i + 1 < lines.size() && lines[i + 1].find_first_not_of(" \t") != std::string_view::npos) {
          _pendingAlign = align;
        }
        return 1;
      }
    }
    return 0;
  }

  void reset() {
    _chunk.clear();
    _fenced.clear();
    _pendingAlign.reset();
    _previous.reset();
    _out.clear();
    _scratch.table.clear();
    _scratch.prepared.clear();
    _standIns = 0;
    _blankLines = 0;
    _endsWithRun = false;
  }

  // The stand-in line for the table entry `p`.
  void addStandIn(Protected p) {
    auto& table = _scratch.table;
    _scratch.prepared += "###### ";
    appendPlaceholder(_scratch.prepared, table.size());
    _scratch.prepared += '\n';
    table.push_back(std::move(p));
    ++_standIns;
  }

  std::optional<std::vector<Element>> parseOneRun() {
    auto& table = _scratch.table;
    // A full table may have left a placeholder-like input character as it
    // was, which could then pass for a stand-in.
    if (table.size() >= kMaximumPlaceholders) return std::nullopt;
    TreeBuilder builder(table, _options, _scratch.stack, _scratch.marks, &_out, _sink);
    // Blocks are mostly one per own block or per blank line.
    if (_sink == nullptr) builder.reserveTop(_standIns + _blankLines + 1);
    runMd4c(_scratch.prepared, builder);
    auto parsed = builder.take();
    if (builder.diverged() || builder.standInsSeen() != _standIns) return std::nullopt;
    return parsed;
  }

  void addLine(std::string_view line, bool fenced) {
    // md4c takes a delimiter row of another width than its header row; GitHub
    // does not, and such lines stay text: the escaped first sign says so.
    if (!fenced && _previous && _previous->find('|') != std::string_view::npos &&
        delimiterRowPattern().search(line) && rawCellCount(*_previous) != rawCellCount(line)) {
      _chunk += '\\';
    }
    const bool blank = !fenced && text::isBlank(line);
    if (blank) ++_blankLines;
    _previous = fenced || blank ? std::nullopt : std::optional<std::string_view>(line);
    _chunk.append(line);
    _chunk += '\n';
    _fenced.push_back(fenced);
  }

  void emit(Element e) {
    flush();
    _previous.reset();
    _pendingAlign.reset();
    if (_oneRun) {
      // Kept aside until its stand-in is read.
      Protected p;
      p.standIn = StandIn::element;
      p.element = _out.size();
      addStandIn(std::move(p));
      _endsWithRun = false;
    }
    _out.push_back(std::move(e));
  }

  void flush() {
    _previous.reset();
    if (_chunk.empty()) return;
    if (_oneRun) {
      // A run right after another one, or one with an alignment, starts at
      // a stand-in of its own.
      if (_endsWithRun || _pendingAlign) {
        Protected p;
        p.standIn = StandIn::runStart;
        if (_pendingAlign) p.align = *_pendingAlign;
        addStandIn(std::move(p));
      }
      protect(_chunk, _fenced, _options, _scratch.table, _scratch.prepared);
      _chunk.clear();
      _fenced.clear();
      _pendingAlign.reset();
      _endsWithRun = true;
      return;
    }
    auto parsed = parseWithMd4c(_chunk, _fenced, _options, _scratch);
    _chunk.clear();
    _fenced.clear();
    if (_pendingAlign && !parsed.empty() && isHeadingOrParagraph(parsed.front())) {
      parsed.front().setAttribute("align", std::string(*_pendingAlign));
    }
    _pendingAlign.reset();
    _out.insert(_out.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  }

  const SheetMarkdownParserOptions& _options;
  SheetMarkdownBlockSink* _sink;
  std::string _chunk;
  std::vector<bool> _fenced;
  ChunkScratch _scratch;
  std::optional<std::string_view> _pendingAlign;  // one of alignmentOf's names
  std::optional<std::string_view> _previous;  // the chunk's last line, when it could head a table
  // One run: the own blocks, in order, until their stand-ins are read.
  // Separate runs: the result.
  std::vector<Element> _out;
  bool _oneRun = false;
  std::size_t _standIns = 0;
  std::size_t _blankLines = 0;  // outside fences, read into runs
  bool _endsWithRun = false;  // the prepared text ends with a run rather than a stand-in
  bool _inFence = false;
  char _fenceChar = 0;
  std::size_t _fenceLength = 0;
};

}  // namespace sheet_markdown_parser_detail

std::vector<SheetMarkdownElement> SheetMarkdownParser::parse(std::string_view markdown,
                                                             const SheetMarkdownParserOptions& options) {
  return sheet_markdown_parser_detail::LinePass(options).run(markdown);
}

void SheetMarkdownParser::parse(std::string_view markdown, const SheetMarkdownParserOptions& options,
                                SheetMarkdownBlockSink& sink) {
  sheet_markdown_parser_detail::LinePass(options, &sink).run(markdown);
}

}  // namespace quorvel
