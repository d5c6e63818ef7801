#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/editor/attribution.hpp"
#include "toolkit/editor/document_node.hpp"
#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/edge_insets.hpp"
#include "toolkit/ui/painting/text_style.hpp"

namespace tk::editor {

class Document;

// The names a selector matches besides block-type metadata: every node answers
// to its kind's name too.
namespace node_kinds {
inline constexpr std::string_view paragraph = "paragraph";
inline constexpr std::string_view listItem = "listItem";
inline constexpr std::string_view orderedListItem = "orderedListItem";
inline constexpr std::string_view unorderedListItem = "unorderedListItem";
inline constexpr std::string_view task = "task";
inline constexpr std::string_view image = "image";
inline constexpr std::string_view horizontalRule = "horizontalRule";
inline constexpr std::string_view block = "block";  // a program's own block kind
}  // namespace node_kinds

// The kind names a node answers to (its block type first, when it has one).
std::vector<std::string> nodeStyleNames(const DocumentNode& node);

// Which nodes a rule applies to: every node, or the nodes answering to a name
// (a block type such as "header2", or a kind such as "listItem"); `where` narrows
// it further.
struct BlockSelector {
  std::optional<std::string> name;  // none: every node
  Callback<bool(const DocumentNode&)> where;

  static BlockSelector all() { return {}; }
  static BlockSelector of(std::string_view name) { return {std::string(name), {}}; }
  bool matches(const DocumentNode& node) const { return matches(node, nodeStyleNames(node)); }
  // With the node's names already found (`nodeStyleNames`).
  bool matches(const DocumentNode& node, const std::vector<std::string>& names) const;
  friend bool operator==(const BlockSelector&, const BlockSelector&) = default;
};

// What a rule sets; unset fields keep what earlier rules gave. A text style is
// merged onto the one before it.
struct BlockStyle {
  std::optional<TextStyle> textStyle;
  std::optional<EdgeInsets> padding;  // around the block: the space above and below it
  std::optional<Color> backgroundColor;
  std::optional<double> borderRadius;
  std::optional<double> bulletSize;  // list items: the dot's side
  std::optional<Color> bulletColor;
  std::optional<double> indentPerLevel;  // list items: the inset per nesting level

  // `later` over this one.
  BlockStyle merged(const BlockStyle& later) const;
  friend bool operator==(const BlockStyle&, const BlockStyle&) = default;
};

struct StyleRule {
  BlockSelector selector;
  BlockStyle style;
  friend bool operator==(const StyleRule&, const StyleRule&) = default;
};

// The style of inline text with a set of attributions, given the block's style.
using InlineStyler = Callback<TextStyle(const std::set<Attribution>& attributions, const TextStyle& base)>;

// How the document looks: the padding around it, rules by block type applied in
// order (later rules win field by field), and the inline styles.
struct Stylesheet {
  EdgeInsets documentPadding;
  std::vector<StyleRule> rules;
  InlineStyler inlineStyles;  // unset: `defaultInlineStyle`
  std::optional<Color> selectionColor;
  std::optional<Color> caretColor;

  // Readable defaults: body text, headings 1 to 6, blockquote, code, list items.
  static Stylesheet defaults();
  // The merged style of the rules that match `node`.
  BlockStyle styleFor(const DocumentNode& node) const;
  // The style of text with `attributions` inside a block of style `base`.
  TextStyle inlineStyle(const std::set<Attribution>& attributions, const TextStyle& base) const;

  Stylesheet withDocumentPadding(EdgeInsets padding) const {
    auto copy = *this;
    copy.documentPadding = padding;
    return copy;
  }
  Stylesheet withRules(std::vector<StyleRule> more) const {
    auto copy = *this;
    for (auto& rule : more) copy.rules.push_back(std::move(rule));
    return copy;
  }
  friend bool operator==(const Stylesheet&, const Stylesheet&) = default;
};

// Bold 700, italics, underline, strike-through, code in a monospace family,
// links underlined.
TextStyle defaultInlineStyle(const std::set<Attribution>& attributions, const TextStyle& base);

}  // namespace tk::editor
