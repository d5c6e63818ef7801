/*
 * Works out how document nodes and runs of inline text look. For a node, styleFor gathers its
 * names once, tests the rules in list order and folds the matching styles together, so position in
 * the list decides precedence. Inline text takes a separate path: a styler set on the sheet, or
 * else the default one, turns attributions and a base style into the final text style. The
 * functions keep no state between calls and return new values.
 */
#include "toolkit/editor/stylesheet.hpp"

#include <algorithm>

#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/task_node.hpp"

namespace tk::editor {

// Gives a list item two kind names, so a rule can address list items in general or just the
// ordered ones. A paragraph of block type "header2" yields {"header2", "paragraph"}; an ordered
// item without a block type yields {"listItem", "orderedListItem"}.
std::vector<std::string> nodeStyleNames(const DocumentNode& node) {
  std::vector<std::string> names;
  if (auto type = node.blockType()) names.push_back(std::move(*type));
  if (dynamic_cast<const ParagraphNode*>(&node) != nullptr) {
    names.emplace_back(node_kinds::paragraph);
  } else if (const auto* item = dynamic_cast<const ListItemNode*>(&node)) {
    names.emplace_back(node_kinds::listItem);
    names.emplace_back(item->type() == ListItemType::ordered ? node_kinds::orderedListItem
                                                              : node_kinds::unorderedListItem);
  } else if (dynamic_cast<const TaskNode*>(&node) != nullptr) {
    names.emplace_back(node_kinds::task);
  } else if (dynamic_cast<const ImageNode*>(&node) != nullptr) {
    names.emplace_back(node_kinds::image);
  } else if (dynamic_cast<const HorizontalRuleNode*>(&node) != nullptr) {
    names.emplace_back(node_kinds::horizontalRule);
  } else {
    names.emplace_back(node_kinds::block);
  }
  return names;
}

// `names` must come from the same node, since the block type is read from `node` and the
// membership test uses the list. With names {"header1", "paragraph"}, a "header1" selector matches
// and a "paragraph" one does not.
bool BlockSelector::matches(const DocumentNode& node, const std::vector<std::string>& names) const {
  if (name) {
    // A paragraph with a block type answers to that type, not to "paragraph":
    // a heading rule must not be undone by a later paragraph rule.
    const auto type = node.blockType();
    const bool paragraphName = *name == node_kinds::paragraph;
    if (type && paragraphName && *type != node_kinds::paragraph) return false;
    if (std::find(names.begin(), names.end(), *name) == names.end()) return false;
  }
  // The predicate runs last, so it sees just those nodes that passed the name test. Unset, it
  // accepts them.
  return !where || where(node);
}

// Text styles are combined through their own merge, while the other fields are replaced whole.
// Padding (0, 0, 0, 12) followed by (0, 24, 0, 8) gives (0, 24, 0, 8); sides are not added up.
BlockStyle BlockStyle::merged(const BlockStyle& later) const {
  BlockStyle out = *this;
  if (later.textStyle) out.textStyle = out.textStyle ? out.textStyle->merge(*later.textStyle) : *later.textStyle;
  // An empty source leaves the target alone, so a later rule can override a field but cannot clear
  // it.
  auto take = [](auto& dst, const auto& src) {
    if (src) dst = src;
  };
  take(out.padding, later.padding);
  take(out.backgroundColor, later.backgroundColor);
  take(out.borderRadius, later.borderRadius);
  take(out.bulletSize, later.bulletSize);
  take(out.bulletColor, later.bulletColor);
  take(out.indentPerLevel, later.indentPerLevel);
  return out;
}

// A node that no rule matches gets a BlockStyle with no field set. Under the defaults a "header1"
// paragraph first takes size 16 from the catch-all rule, then size 32 from its own.
BlockStyle Stylesheet::styleFor(const DocumentNode& node) const {
  BlockStyle style;
  const auto names = nodeStyleNames(node);
  for (const auto& rule : rules) {
    if (rule.selector.matches(node, names)) style = style.merged(rule.style);
  }
  return style;
}

// A custom styler replaces the default one completely; the two are not layered.
TextStyle Stylesheet::inlineStyle(const std::set<Attribution>& attributions, const TextStyle& base) const {
  return inlineStyles ? inlineStyles(attributions, base) : defaultInlineStyle(attributions, base);
}

// Starts from the block's style, so fields that no attribution touches keep their values and an
// empty set returns `base` unchanged.
TextStyle defaultInlineStyle(const std::set<Attribution>& attributions, const TextStyle& base) {
  TextStyle style = base;
  for (const auto& a : attributions) {
    switch (a.kind) {
      case AttributionKind::bold: style.fontWeight = FontWeight::w700; break;
      case AttributionKind::italics: style.italic = true; break;
      case AttributionKind::underline:
      case AttributionKind::link: style.decoration = TextDecoration::underline; break;
      case AttributionKind::strikethrough: style.decoration = TextDecoration::lineThrough; break;
      case AttributionKind::code: style.fontFamily = "monospace"; break;
    }
  }
  return style;
}

Stylesheet Stylesheet::defaults() {
  // Sets size, weight and padding but no colour or line height, which headings take from the
  // catch-all rule.
  auto heading = [](std::string_view type, double size, double above) {
    return StyleRule{BlockSelector::of(type),
                     BlockStyle{.textStyle = TextStyle{.fontSize = size, .fontWeight = FontWeight::w700},
                                .padding = EdgeInsets::only(0, above, 0, 8)}};
  };
  Stylesheet sheet;
  sheet.documentPadding = EdgeInsets::symmetric(24, 16);
  // The catch-all rule has to stay first: placed later, its padding and text style would overwrite
  // those of the more specific rules before it.
  sheet.rules = {
      StyleRule{BlockSelector::all(),
                BlockStyle{.textStyle = TextStyle{.fontSize = 16, .color = Color(0xFF1F1F1F), .height = 1.4},
                           .padding = EdgeInsets::only(0, 0, 0, 12)}},
      heading("header1", 32, 24),
      heading("header2", 26, 20),
      heading("header3", 22, 16),
      heading("header4", 19, 12),
      heading("header5", 17, 12),
      heading("header6", 16, 12),
      StyleRule{BlockSelector::of("blockquote"),
                BlockStyle{.textStyle = TextStyle{.italic = true, .color = Color(0xFF555555)},
                           .backgroundColor = Color(0xFFF2F2F2),
                           .borderRadius = 4.0}},
      StyleRule{BlockSelector::of("code"), BlockStyle{.textStyle = TextStyle{.fontFamily = "monospace"},
                                                      .backgroundColor = Color(0xFFF2F2F2)}},
      StyleRule{BlockSelector::of(node_kinds::listItem),
                BlockStyle{.padding = EdgeInsets::only(0, 0, 0, 6), .bulletSize = 6.0, .indentPerLevel = 24.0}},
      StyleRule{BlockSelector::of(node_kinds::horizontalRule), BlockStyle{.padding = EdgeInsets::symmetric(0, 8)}},
  };
  return sheet;
}

}  // namespace tk::editor
