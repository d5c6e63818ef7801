/*
 * Shows a Markdown text with maths as a column of widgets. The build method settles styles and
 * colours in a Look, parses the text and passes each top-level block to a ViewBuilder, whose block
 * method picks a layout by kind and calls itself through blocks and list for nested content.
 * Paragraphs and headings go through flow, which makes one rich text or, when formulas occur,
 * lines of separate words and formulas. The text is parsed anew on each build, and the Look must
 * outlive the builder that refers to it.
 */
#include "app/lib/domains/shared/ui/components/blocks/markdown_latex_text.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/ui/components/blocks/markdown_document.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/math.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel {

namespace markdown_view {
namespace {

constexpr double kBlockSpacing = 8;
// Used both between the items of a list and between the blocks inside one item, so lists sit
// tighter than the 8 used in quotes and at the top level.
constexpr double kItemSpacing = 4;
constexpr double kMarkerGap = 8;
constexpr double kQuoteBar = 3;
constexpr double kQuoteInset = 12;
constexpr double kCodeInset = 12;
constexpr double kCodeRadius = 8;
constexpr std::string_view kMonospace = "monospace";
constexpr std::string_view kBullet = "\xE2\x80\xA2";

// Styles and colours of one view.
struct Look {
  tk::TextStyle ambient;  // headings, code and list markers build on it
  tk::TextStyle paragraph;
  tk::TextStyle math;
  tk::Color codeBackground;
  tk::Color quoteBar;
  tk::Color rule;
  bool centered = false;
};

// What a run's marks change in its paragraph's style.
tk::TextStyle markChanges(std::uint8_t marks) {
  // Starts from an empty style and sets only what the marks call for, so that merging leaves the
  // rest of the paragraph's style alone. Marks of 3 (emphasis and strong) set italic and weight
  // 700.
  tk::TextStyle s;
  if ((marks & kMarkEmphasis) != 0) s.italic = true;
  if ((marks & kMarkStrong) != 0) s.fontWeight = tk::FontWeight::w700;
  if ((marks & kMarkCode) != 0) s.fontFamily = std::string(kMonospace);
  if ((marks & kMarkLink) != 0) s.decoration = tk::TextDecoration::underline;
  return s;
}

// Heading levels in the design system's title sizes, in the ambient colour.
TitleFontSizeHelper headingLevel(int level) {
  switch (level) {
    case 1: return TitleFontSizeHelper::level1_bold;
    case 2: return TitleFontSizeHelper::level2_extrabold;
    case 3: return TitleFontSizeHelper::level3_extrabold;
    case 4: return TitleFontSizeHelper::level4_bold;
    // Takes levels 5 and 6 alike.
    default: return TitleFontSizeHelper::level5_extrabold;
  }
}

class ViewBuilder {
 public:
  // Keeps a reference, so the Look has to stay alive as long as the builder.
  explicit ViewBuilder(const Look& look) : _look(look) {}

  tk::WidgetPtr block(const MarkdownBlock& b) const {
    switch (b.kind) {
      case MarkdownBlock::Kind::paragraph: return flow(b.spans, _look.paragraph, _look.math);
      case MarkdownBlock::Kind::heading: {
        // Words and formulas of a heading share this one style, so the mathStyle option does not
        // reach formulas in headings. Black serves only when the ambient style has no colour.
        auto style = CustomTextStyles::title(
            {.color = _look.ambient.color.value_or(tk::colors::black), .fontSize = headingLevel(b.level)});
        return flow(b.spans, style, style);
      }
      case MarkdownBlock::Kind::quote:
        // The inset of 12 keeps the content clear of the bar, which is 3 wide.
        return tk::Box({.padding = tk::EdgeInsets::only(kQuoteInset),
                        .border = tk::Border{.left = tk::BorderSide{_look.quoteBar, kQuoteBar}}},
                       blocks(b.children, kBlockSpacing));
      case MarkdownBlock::Kind::bulletList:
      case MarkdownBlock::Kind::orderedList: return list(b);
      // Lays out an item's content without a marker; list adds the markers and goes to the item's
      // children itself.
      case MarkdownBlock::Kind::listItem: return blocks(b.children, kItemSpacing);
      // Relies on the parser giving each code block exactly one run, even when the code is empty.
      // Formula blocks likewise hold exactly one.
      case MarkdownBlock::Kind::code: return code(b.spans.front().text);
      case MarkdownBlock::Kind::rule: return tk::Box({.height = 1.0, .color = _look.rule});
      case MarkdownBlock::Kind::formula: return formula(b.spans.front().text, true, _look.math);
    }
    return tk::SizedBox::shrink();
  }

 private:
  tk::CrossAxisAlignment cross() const {
    return _look.centered ? tk::CrossAxisAlignment::center : tk::CrossAxisAlignment::start;
  }

  tk::WidgetPtr blocks(const std::vector<MarkdownBlock>& blocks, double spacing) const {
    // A lone block needs no column around it; an empty list gives a column without children.
    if (blocks.size() == 1) return block(blocks.front());
    tk::WidgetList children;
    children.reserve(blocks.size());
    for (const auto& b : blocks) children.push_back(block(b));
    return tk::Column({.crossAxisAlignment = cross(), .mainAxisSize = tk::MainAxisSize::min, .spacing = spacing},
                      std::move(children));
  }

  // A formula in its horizontally scrolling strip.
  static tk::WidgetPtr formula(const std::string& tex, bool display, const tk::TextStyle& style) {
    return tk::SingleChildScrollView(
        {.scrollDirection = tk::Axis::horizontal, .shrinkWrap = true},
        tk::Math(tex, {.display = display, .style = style, .scale = MarkdownLatexText::kMathScale}));
  }

  // Runs of a paragraph or heading: one rich text without formulas; with them,
  // words and formulas flowing on one baseline (centred runs of a wrap), a
  // display formula or a hard break starting a new line.
  tk::WidgetPtr flow(const std::vector<MarkdownSpan>& spans, const tk::TextStyle& style,
                     const tk::TextStyle& mathStyle) const {
    const bool hasFormula =
        std::any_of(spans.begin(), spans.end(), [](const auto& s) { return s.kind == MarkdownSpan::Kind::formula; });
    // Hard breaks are then handled as newlines within the one text.
    if (!hasFormula) return richText(spans, style);
    tk::WidgetList lines;
    tk::WidgetList pieces;
    // Wraps the pieces gathered so far into a line and does nothing when there are none. So "a",
    // an inline x, a hard break, a display y and "b" give three lines: a with x, then y, then b.
    // The break closes the first line, and the display formula finds nothing left to close.
    auto endLine = [&] {
      if (pieces.empty()) return;
      lines.push_back(tk::Wrap({.alignment = _look.centered ? tk::WrapAlignment::center : tk::WrapAlignment::start,
                                .crossAxisAlignment = tk::WrapCrossAlignment::center},
                               std::move(pieces)));
      // A moved-from vector has no guaranteed content, so it is emptied before the next line uses
      // it.
      pieces.clear();
    };
    for (const auto& span : spans) {
      switch (span.kind) {
        case MarkdownSpan::Kind::lineBreak: endLine(); break;
        case MarkdownSpan::Kind::formula:
          if (span.display) {
            endLine();
            lines.push_back(formula(span.text, true, mathStyle));
          } else {
            // An inline formula is one piece among the words and wraps with them. The run's marks
            // are not applied to formulas.
            pieces.push_back(formula(span.text, false, mathStyle));
          }
          break;
        // Each word becomes a text widget of its own with no parent span to inherit from, so the
        // marks are merged into the full style here.
        case MarkdownSpan::Kind::text: words(span.text, style.merge(markChanges(span.marks)), pieces); break;
      }
    }
    endLine();
    // There is at least one line here, since flow gets this far only with a formula, and each
    // formula adds a line or a piece.
    if (lines.size() == 1) return lines.front();
    return tk::Column({.crossAxisAlignment = cross(), .mainAxisSize = tk::MainAxisSize::min}, std::move(lines));
  }

  // Each word with the spaces after it, so that lines break between words.
  static void words(const std::string& text, const tk::TextStyle& style, tk::WidgetList& pieces) {
    auto space = [](char c) { return c == ' ' || c == '\t'; };
    // Takes a word, then the spaces after it: "a  bc " gives "a  " and "bc ", while leading spaces
    // form a piece of their own. Each round consumes at least one byte, so the loop ends. Cuts
    // fall only next to a space or tab, never inside a multi-byte UTF-8 character.
    for (std::size_t i = 0; i < text.size();) {
      std::size_t j = i;
      while (j < text.size() && !space(text[j])) ++j;
      while (j < text.size() && space(text[j])) ++j;
      pieces.push_back(tk::Text(text.substr(i, j - i), style));
      i = j;
    }
  }

  tk::WidgetPtr richText(const std::vector<MarkdownSpan>& spans, const tk::TextStyle& style) const {
    const tk::TextOptions options{.textAlign = _look.centered ? tk::TextAlign::center : tk::TextAlign::start};
    // A single unmarked run, the plain paragraph, needs no span tree.
    if (spans.size() == 1 && spans.front().kind == MarkdownSpan::Kind::text && spans.front().marks == 0) {
      return tk::Text(spans.front().text, style, options);
    }
    tk::TextSpan root{.style = style};
    root.children.reserve(spans.size());
    for (const auto& span : spans) {
      if (span.kind == MarkdownSpan::Kind::lineBreak) {
        root.children.push_back({.text = "\n"});
      } else {
        // The root carries the full style, and each child only what its marks change.
        root.children.push_back({.text = span.text, .style = markChanges(span.marks)});
      }
    }
    return tk::Text::rich(std::move(root), options);
  }

  tk::WidgetPtr list(const MarkdownBlock& b) const {
    tk::WidgetList items;
    items.reserve(b.children.size());
    int number = b.start;
    for (const auto& item : b.children) {
      // The number advances only in the ordered branch, after use: a list starting at 3 shows
      // "3.", "4." and so on.
      const std::string marker =
          b.kind == MarkdownBlock::Kind::bulletList ? std::string(kBullet) : std::to_string(number++) + ".";
      // The marker in the paragraph style: its baseline is the item's first line's.
      items.push_back(tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                              {tk::Padding(tk::EdgeInsets::only(0, 0, kMarkerGap), tk::Text(marker, _look.paragraph)),
                               tk::Flexible({}, blocks(item.children, kItemSpacing))}));
    }
    return tk::Column({.crossAxisAlignment = cross(), .mainAxisSize = tk::MainAxisSize::min, .spacing = kItemSpacing},
                      std::move(items));
  }

  // Lines are not wrapped but scroll sideways, which keeps the code's layout. The style builds on
  // the ambient one, so the textStyle option does not affect code blocks, whereas inline code
  // follows it through the paragraph style.
  tk::WidgetPtr code(const std::string& text) const {
    return tk::Box({.padding = tk::EdgeInsets::all(kCodeInset),
                    .color = _look.codeBackground,
                    .borderRadius = tk::BorderRadius::circular(kCodeRadius)},
                   tk::SingleChildScrollView({.scrollDirection = tk::Axis::horizontal, .shrinkWrap = true},
                                             tk::Text(text, _look.ambient.merge(markChanges(kMarkCode)),
                                                      {.softWrap = false})));
  }

  const Look& _look;
};

}  // namespace
}  // namespace markdown_view

tk::WidgetPtr MarkdownLatexText::build(tk::BuildContext& context) const {
  markdown_view::Look look;
  // The styles are layered, later ones overriding: the design system's body style, the surrounding
  // default text style if there is one, the textStyle option for paragraphs, and the mathStyle
  // option on top of that for formulas. Without options, paragraphs and formulas share the ambient
  // style.
  look.ambient = CustomTextStyles::body({.color = CustomTokens::textNormal(context), .fontSize = BodyFontSizeHelper::M_regular});
  if (const auto* ambient = tk::DefaultTextStyle::maybeOf(context)) look.ambient = look.ambient.merge(ambient->style());
  look.paragraph = _options.textStyle ? look.ambient.merge(*_options.textStyle) : look.ambient;
  look.math = _options.mathStyle ? look.paragraph.merge(*_options.mathStyle) : look.paragraph;
  look.codeBackground = CustomTokens::layoutSurfaceMedium(context);
  look.quoteBar = CustomTokens::borderModerate(context);
  look.rule = CustomTokens::borderLow(context);
  look.centered = _options.alignment == MarkdownLatexAlignment::center;

  const auto document = MarkdownDocument::parse(_options.data);
  // Both the Look and the document are locals that last until build returns, which covers all use
  // of the builder.
  const markdown_view::ViewBuilder builder(look);
  tk::WidgetList children;
  children.reserve(document.blocks().size());
  for (const auto& block : document.blocks()) children.push_back(builder.block(block));
  return tk::Column({.crossAxisAlignment = look.centered ? tk::CrossAxisAlignment::center : tk::CrossAxisAlignment::start,
                     .mainAxisSize = _options.shrinkWrap ? tk::MainAxisSize::min : tk::MainAxisSize::max,
                     .spacing = markdown_view::kBlockSpacing},
                    std::move(children));
}

}  // namespace quorvel
