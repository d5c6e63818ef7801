/*
 * Builds the widgets for parsed Markdown elements. `block` picks a layout by tag and calls itself
 * again through lists and small-view blockquotes, while inline content ends in `inlineFlow`, which
 * flattens nested tags into styled runs and lays these out as one text or as wrapped lines. The
 * `small` setting drops most of the spacing and decoration. `_h2Count` carries the chapter number
 * from one second-level heading to the next, so elements must be rendered in document order, or
 * one at a time through `element` with the right count.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/detail/sheet_content_element_renderer.hpp"

#include <string>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/detail/sheet_content_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_implicit_latex.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/utils/sheet_content_table_markdown.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_block_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_blockquote_markdown_content.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_separator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_code_block.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_h2_title_separator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_latex_aware_markdown_text.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_list_bullet_marker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_image.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_quote_layout.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_read_table.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/math.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::sheet_content_render {

namespace element_renderer_detail {

using Element = SheetMarkdownElement;

// One piece of an inline container.
struct Run {
  enum class Kind { text, formula, lineBreak, image };
  Kind kind = Kind::text;
  std::string text;      // the text, or the sanitized formula
  std::string fallback;  // a formula as written, shown when it cannot be typeset
  tk::TextStyle style;
  // Meaningful only for formulas: true gives the formula a line of its own.
  bool display = false;
  // Borrowed from the element tree and set only for images. The runs must not outlive the elements
  // they were collected from.
  const Element* image = nullptr;
};

// Decides which children of a list item share one text flow; a tag not listed here is laid out as
// a block of its own.
bool isInline(const Element& e) {
  if (e.isText()) return true;
  static const char* const kInline[] = {"strong", "em", "del", "code", "a", "u", "latex", "img", "br", "input", "span"};
  for (const char* tag : kInline) {
    if (e.tag == tag) return true;
  }
  return false;
}

// An absent alignment compares unequal to each of the names and so falls through to start, as does
// an unknown value.
tk::TextAlign textAlignOf(std::optional<std::string_view> align) {
  if (align == "center") return tk::TextAlign::center;
  if (align == "right") return tk::TextAlign::right;
  if (align == "justify") return tk::TextAlign::justify;
  return tk::TextAlign::start;
}

// "justify" has no case here and gives start, so text mixed with formulas or images is not
// justified.
tk::WrapAlignment wrapAlignOf(std::optional<std::string_view> align) {
  if (align == "center") return tk::WrapAlignment::center;
  if (align == "right") return tk::WrapAlignment::end;
  return tk::WrapAlignment::start;
}

// Flattens a tree of inline elements into a list of runs, depth first, so the runs keep reading
// order. It appends to the caller's list and holds references only: the settings and the list must
// outlive it.
class RunCollector {
 public:
  RunCollector(const RenderSettings& settings, std::vector<Run>& runs) : _settings(settings), _runs(runs) {}

  // Each tag changes a copy of the style and passes it down, so styles add up: "em" inside
  // "strong" gives a run that is both bold and italic, and the siblings after it are unaffected.
  void collect(const Element& node, const tk::TextStyle& style) {
    if (node.isText()) {
      std::string text = node.text;
      // A plain line feed inside a paragraph reads as one blank.
      for (auto& c : text) {
        if (c == '\n') c = ' ';
      }
      addText(std::move(text), style);
      return;
    }
    const auto& tag = node.tag;
    if (tag == "strong") {
      // Weight and highlight only: strong text keeps its heading's size and colour.
      const auto& strong = _settings.styles.strong;
      children(node, style.copyWith({.fontWeight = strong.fontWeight.value_or(tk::FontWeight::w700),
                                     .backgroundColor = strong.backgroundColor}));
    } else if (tag == "em") {
      children(node, style.copyWith({.italic = true}));
    } else if (tag == "del") {
      children(node, style.copyWith({.decoration = tk::TextDecoration::lineThrough}));
    } else if (tag == "code") {
      children(node, style.copyWith({.fontFamily = std::string("monospace")}));
    } else if (tag == "u") {
      // Takes the whole text content as one run instead of visiting the children, so tags nested
      // inside add no style of their own.
      auto text = node.textContent();
      if (!text.empty()) {
        addText(std::move(text), style.copyWith({.decoration = tk::TextDecoration::underline,
                                                 .decorationColor = _settings.styles.underline}));
      }
    } else if (tag == "latex") {
      formula(node, style);
    } else if (tag == "img") {
      _runs.push_back({Run::Kind::image, {}, {}, style, false, &node});
    } else if (tag == "br") {
      _runs.push_back({Run::Kind::lineBreak, {}, {}, style, false, nullptr});
    } else if (tag == "input") {
      // Only the exact value "true" picks the first mark; a missing attribute compares unequal and
      // gives the second.
      addText(node.attribute("checked") == "true" ? "\xE2\x98\x91 " : "\xE2\x98\x90 ", style);
    } else {
      // Links, spans and unknown tags add no style, but their content is kept.
      children(node, style);
    }
  }

 private:
  void children(const Element& node, const tk::TextStyle& style) {
    for (const auto& child : node.children) collect(child, style);
  }

  // Text joins the previous run when the styles are equal, so "a" followed by a span holding "b"
  // becomes one run "ab". That lets `inlineFlow` use its plain text shortcut more often. An image,
  // formula or line break in between prevents the join.
  void addText(std::string text, const tk::TextStyle& style) {
    if (text.empty()) return;
    if (!_runs.empty() && _runs.back().kind == Run::Kind::text && _runs.back().style == style) {
      _runs.back().text += text;
      return;
    }
    _runs.push_back({Run::Kind::text, std::move(text), {}, style, false, nullptr});
  }

  // A formula that is empty, either as written or after sanitizing, leaves no run at all. The
  // written form is kept beside the sanitized one because it serves as the fallback.
  void formula(const Element& node, const tk::TextStyle& style) {
    auto written = node.textContent();
    if (written.empty()) return;
    auto tex = sheetContentSanitizeLatexTex(written);
    if (tex.empty()) return;
    // The small view fixes formulas to its own text style.
    const auto& mathStyle = _settings.small ? _settings.styles.paragraph : style;
    _runs.push_back({Run::Kind::formula, std::move(tex), std::move(written), mathStyle,
                     node.attribute("MathStyle") == "display", nullptr});
  }

  const RenderSettings& _settings;
  std::vector<Run>& _runs;
};

// The horizontal scroll view lets a formula wider than the page be scrolled, and `shrinkWrap` is
// set so that a short one can share a line with words.
tk::WidgetPtr formulaView(const Run& run) {
  return tk::SingleChildScrollView(
      {.scrollDirection = tk::Axis::horizontal, .shrinkWrap = true},
      tk::Math(run.text, {.display = run.display, .style = run.style, .fallback = run.fallback}));
}

// Each word with the blanks after it, so that lines break between words.
void words(const std::string& text, const tk::TextStyle& style, tk::WidgetList& pieces) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (std::size_t i = 0; i < text.size();) {
    // At least one character is consumed per turn, so the loop ends. Leading blanks form a piece
    // of their own: " x y" gives " ", "x " and "y".
    std::size_t j = i;
    while (j < text.size() && !blank(text[j])) ++j;
    while (j < text.size() && blank(text[j])) ++j;
    pieces.push_back(tk::Text(text.substr(i, j - i), style));
    i = j;
  }
}

// Blank text around the image is ignored, and a second real child ends the search. Only direct
// children count, so an image inside a link gives false, as does an empty paragraph.
bool holdsOnlyImage(const Element& p) {
  const Element* only = nullptr;
  for (const auto& child : p.children) {
    if (child.isText() && sheet_content_text::isBlank(child.text)) continue;
    if (only != nullptr) return false;
    only = &child;
  }
  return only != nullptr && only->tag == "img";
}

tk::WidgetPtr spaced(tk::WidgetPtr child, double above, double below) {
  return tk::Padding(tk::EdgeInsets::only(0, above, 0, below), std::move(child));
}

}  // namespace element_renderer_detail

using namespace element_renderer_detail;

ElementRenderer::ElementRenderer(tk::BuildContext& context, RenderSettings settings)
    : _context(context), _settings(std::move(settings)) {}

// The chapter count is not reset here, so a second call on the same renderer goes on numbering
// where the first one stopped.
tk::WidgetPtr ElementRenderer::body(const std::vector<SheetMarkdownElement>& elements) {
  auto children = blocks(elements);
  if (children.empty()) return tk::SizedBox::shrink();
  if (children.size() == 1) return children.front();
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                    std::move(children));
}

// Renders one element out of its context. The caller says how many second-level headings come
// before it: with 2, a heading rendered here gets number 3. The result can be null, for instance
// for a list without items.
tk::WidgetPtr ElementRenderer::element(const SheetMarkdownElement& e, int h2sBefore) {
  _h2Count = h2sBefore;
  return block(e);
}

tk::WidgetList ElementRenderer::blocks(const std::vector<SheetMarkdownElement>& elements) {
  tk::WidgetList out;
  out.reserve(elements.size());
  for (const auto& e : elements) {
    // `block` returns null for a list without items; such elements are left out so that no null
    // reaches the column.
    if (auto w = block(e)) out.push_back(std::move(w));
  }
  return out;
}

tk::WidgetPtr ElementRenderer::block(const SheetMarkdownElement& e) {
  const auto& styles = _settings.styles;
  const bool read = !_settings.small;
  if (e.isText()) return inlineFlow({e}, styles.paragraph, std::nullopt);
  if (e.tag == "p") return paragraph(e);
  // "h2" gives level 2. "hr" also has two characters and starts with "h", but "r" is not a digit
  // from 1 to 6, so it goes on to its own case below.
  if (e.tag.size() == 2 && e.tag[0] == 'h' && e.tag[1] >= '1' && e.tag[1] <= '6') return heading(e, e.tag[1] - '0');
  if (e.tag == "ul" || e.tag == "ol") return list(e);
  if (e.tag == "pre") {
    // A tab becomes four spaces whatever its column, and trailing line feeds are removed so that
    // the block does not end in empty lines: "a", a tab, "b" and two line feeds give "a    b".
    std::string code;
    for (const char c : e.textContent()) {
      if (c == '\t') {
        code += "    ";
      } else {
        code += c;
      }
    }
    while (!code.empty() && code.back() == '\n') code.pop_back();
    return SheetContentCodeBlock(std::move(code), styles.code);
  }
  if (e.tag == "table") {
    // The explicit `WidgetPtr` gives both branches of the conditional below the same type.
    auto table = tk::WidgetPtr(SheetContentReadTable(parseMarkdownTableElement(e)));
    return read ? spaced(std::move(table), kTableSpaceAbove, kTableSpaceBelow) : table;
  }
  if (e.tag == "blockquote") {
    // The small view shows the quote's children as ordinary blocks, without the frame; the read
    // view hands the whole element and the parser options to the quote's own widget.
    if (!read) {
      return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                        blocks(e.children));
    }
    return spaced(SheetContentBlockquote(SheetContentBlockquoteMarkdownContent(e, styles.blockquote, _settings.parserOptions)),
                  0, kBlockquoteSpaceBelow);
  }
  if (e.tag == "sheet-quote") {
    return SheetContentQuote({.body = tk::Text(std::string(sheet_content_text::trim(e.textContent())),
                                               SheetContentQuoteLayout::quoteTextStyle(_context)),
                              .author = std::string(e.attribute("author").value_or(""))});
  }
  if (e.tag == "sheet-spacer") {
    return spaced(tk::SizedBox({.width = tk::kInfinity,
                                .height = SheetContentBlockLayout::emptyParagraphHeight(styles.paragraph)}),
                  0, read ? kParagraphSpaceBelow : 0);
  }
  if (e.tag == "hr") {
    return spaced(tk::Box({.width = tk::kInfinity, .height = 1.0, .color = styles.ruleColor}), 16, 16);
  }
  // An unknown tag is not dropped: its children are shown as inline text in the paragraph style.
  return inlineFlow(e.children, styles.paragraph, std::nullopt);
}

tk::WidgetPtr ElementRenderer::paragraph(const SheetMarkdownElement& e) {
  auto content = inlineFlow(e.children, _settings.styles.paragraph, e.attribute("align"));
  // The gap is added here and not in `inlineFlow`, because headings and list items use that method
  // too and set their own spacing.
  if (_settings.small || holdsOnlyImage(e)) return content;
  return spaced(std::move(content), 0, kParagraphSpaceBelow);
}

tk::WidgetPtr ElementRenderer::heading(const SheetMarkdownElement& e, int level) {
  const auto& styles = _settings.styles;
  const auto align = e.attribute("align");
  // In the small view all levels look alike, as bold paragraph text. It returns before the counter
  // is touched, so no chapter numbers are used up.
  if (_settings.small) {
    return inlineFlow(e.children, styles.paragraph.copyWith({.fontWeight = tk::FontWeight::w700}), align);
  }
  if (level == 2) {
    // Counts before use, so the first chapter is number 1. Only later ones get the separator with
    // its space above and below, which keeps the page from starting with a divider.
    const int number = ++_h2Count;
    tk::WidgetList parts;
    if (number > 1) {
      parts.push_back(tk::SizedBox({.height = 48}));
      parts.push_back(SheetContentChapterSeparator(16));
      parts.push_back(tk::SizedBox({.height = 48}));
    }
    // Levels 2 and 3 give their trimmed text to the LaTeX-aware widget instead of `inlineFlow`, so
    // the `align` attribute has no effect on them.
    parts.push_back(SheetContentGrandTitle(
        number, _settings.folderColor.value_or(FolderColor::lavanda),
        SheetContentLatexAwareMarkdownText({.text = std::string(sheet_content_text::trim(e.textContent())), .style = styles.h2})));
    parts.push_back(tk::SizedBox({.height = 16}));
    return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                      std::move(parts));
  }
  if (level == 3) {
    return tk::Column(
        {.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
        {SheetContentH2TitleSeparator(),
         SheetContentLatexAwareMarkdownText({.text = std::string(sheet_content_text::trim(e.textContent())), .style = styles.h3}),
         tk::SizedBox({.height = 32})});
  }
  if (level == 4) return spaced(inlineFlow(e.children, styles.h4, align), 8, 32);
  // Levels 1, 5 and 6 end up here and share one style.
  return spaced(inlineFlow(e.children, styles.otherHeading, align), 0, 16);
}

tk::WidgetPtr ElementRenderer::list(const SheetMarkdownElement& e) {
  const bool ordered = e.tag == "ol";
  const auto& style = _settings.styles.paragraph;
  tk::WidgetList items;
  int number = 1;  // shown from 1, whatever the list's start
  for (const auto& item : e.children) {
    // Other children, such as blank text between the items, are skipped without using up a number.
    if (item.tag != "li") continue;
    tk::WidgetPtr bullet;
    if (ordered) {
      bullet = tk::Text(std::to_string(number++) + ".", style, {.textAlign = tk::TextAlign::right});
    } else {
      bullet = tk::Align({.alignment = tk::Alignment::topLeft(), .heightFactor = 1.0}, SheetContentListBulletMarker(style));
    }
    // The marker sits in a box of fixed width so that the contents of all items start at the same
    // edge; the flexible part takes the remaining width, and long text wraps beside the marker
    // instead of under it.
    items.push_back(spaced(
        tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start},
                {tk::SizedBox({.width = kListIndent}, std::move(bullet)),
                 tk::Flexible({}, tk::Padding(tk::EdgeInsets::only(kBulletGap), listItemContent(item)))}),
        0, kListItemSpaceBelow));
  }
  // Null tells `blocks` and `listItemContent` to leave the list out; both test for it.
  if (items.empty()) return nullptr;
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch, .mainAxisSize = tk::MainAxisSize::min},
                    std::move(items));
}

// Gathers neighbouring inline children into one flow and closes that flow when a block comes.
// Text, bold text, a nested list and more text give three parts: a flow, the list and a second
// flow. Nested lists come back here through `block`.
tk::WidgetPtr ElementRenderer::listItemContent(const SheetMarkdownElement& item) {
  tk::WidgetList parts;
  // Holds copies of the elements. Image runs point into this list, but only while `inlineFlow` is
  // running, so it can be cleared right afterwards.
  std::vector<SheetMarkdownElement> pending;
  auto flushInline = [&] {
    // Without this check two blocks in a row would get an empty box between them.
    if (pending.empty()) return;
    parts.push_back(inlineFlow(pending, _settings.styles.paragraph, std::nullopt));
    pending.clear();
  };
  for (const auto& child : item.children) {
    if (isInline(child)) {
      pending.push_back(child);
      continue;
    }
    flushInline();
    // Calls `inlineFlow` directly, since `block` would add the paragraph's space below on top of
    // the item's own.
    if (child.tag == "p") {
      parts.push_back(inlineFlow(child.children, _settings.styles.paragraph, child.attribute("align")));
    } else if (auto w = block(child)) {
      parts.push_back(std::move(w));
    }
  }
  // Inline content after the last block is still pending at this point and would be lost without
  // this call.
  flushInline();
  if (parts.empty()) return tk::SizedBox::shrink();
  if (parts.size() == 1) return parts.front();
  return tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                    std::move(parts));
}

// Lays out inline children in one of two ways. Text and line breaks alone become a single text
// widget; as soon as a formula or an image is present, the content is split into words and placed
// line by line. The result is never null: no runs give an empty box.
tk::WidgetPtr ElementRenderer::inlineFlow(const std::vector<SheetMarkdownElement>& children, const tk::TextStyle& style,
                                          std::optional<std::string_view> align) {
  std::vector<Run> runs;
  RunCollector collector(_settings, runs);
  for (const auto& child : children) collector.collect(child, style);
  if (runs.empty()) return tk::SizedBox::shrink();
  // Alignment shows only when the widget is wider than its content, so these three values make it
  // take the full width.
  const bool stretch = align == "center" || align == "right" || align == "justify";
  auto wide = [stretch](tk::WidgetPtr w) {
    return stretch ? tk::WidgetPtr(tk::SizedBox({.width = tk::kInfinity}, std::move(w))) : w;
  };

  bool mixed = false;
  for (const auto& run : runs) mixed = mixed || run.kind == Run::Kind::formula || run.kind == Run::Kind::image;
  if (!mixed) {
    tk::TextSpan root{.style = style};
    for (const auto& run : runs) root.children.push_back({.text = run.kind == Run::Kind::lineBreak ? "\n" : run.text, .style = run.style});
    // One run in the base style needs no spans. A paragraph that is bold throughout also has a
    // single run, but its style differs, so it takes the rich text path.
    if (root.children.size() == 1 && root.children.front().style == style) {
      return wide(tk::Text(root.children.front().text, style, {.textAlign = textAlignOf(align)}));
    }
    return wide(tk::Text::rich(std::move(root), {.textAlign = textAlignOf(align)}));
  }

  // Words and formulas flow on shared lines; a display formula, an image or
  // a hard break starts a new one.
  tk::WidgetList lines;
  tk::WidgetList pieces;
  // Wraps the collected pieces into a line. With nothing collected it does nothing, so a break
  // right after an image or a second break in a row adds no empty line.
  auto endLine = [&] {
    if (pieces.empty()) return;
    lines.push_back(tk::Wrap({.alignment = wrapAlignOf(align), .crossAxisAlignment = tk::WrapCrossAlignment::center},
                             std::move(pieces)));
    // The list has just been moved from and its contents are unspecified; clearing makes it surely
    // empty for the next line.
    pieces.clear();
  };
  for (const auto& run : runs) {
    switch (run.kind) {
      case Run::Kind::lineBreak: endLine(); break;
      case Run::Kind::text: words(run.text, run.style, pieces); break;
      case Run::Kind::formula:
        if (run.display) {
          // Closes the words before the formula first, to keep the order: "so", a display formula
          // and "holds" give three lines.
          endLine();
          lines.push_back(formulaView(run));
        } else {
          pieces.push_back(formulaView(run));
        }
        break;
      case Run::Kind::image: {
        endLine();
        const auto& img = *run.image;
        // Reads a size attribute. A missing, empty or unreadable value gives no size, and so does
        // a number out of range, since both exceptions of `std::stod` are caught. It reads the
        // leading number and ignores the rest, so "120px" gives 120 while "auto" gives none.
        auto number = [&](std::string_view name) -> std::optional<double> {
          const auto value = img.attribute(name);
          if (!value || value->empty()) return std::nullopt;
          try {
            return std::stod(std::string(*value));
          } catch (const std::exception&) {
            return std::nullopt;
          }
        };
        lines.push_back(SheetContentMarkdownImage(_settings.resolver, std::string(img.attribute("src").value_or("")),
                                                  number("width"), number("height")));
        break;
      }
    }
  }
  // Words after the last break, formula or image are still waiting in `pieces`. After this call
  // there is at least one line, because this path runs only when a formula or an image is present.
  endLine();
  if (lines.size() == 1) return wide(lines.front());
  return wide(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                         std::move(lines)));
}

}  // namespace quorvel::sheet_content_render
