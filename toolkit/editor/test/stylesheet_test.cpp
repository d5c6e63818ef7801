/*
 * Pins how a stylesheet merges its rules into one style for a node, and how it styles attributed
 * text. The first test runs one ordered rule list over several nodes and checks the result field
 * by field. The second asks for inline styles with the defaults, then with a callback installed in
 * their place.
 */
#include "toolkit/editor/stylesheet.hpp"

#include <gtest/gtest.h>

#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"

using namespace tk::editor;

namespace {

// No type leaves "blockType" out of the metadata altogether, a case of its own: the sheet must
// treat such a node as a plain paragraph.
NodePtr paragraph(std::optional<std::string> type) {
  NodeMetadata metadata;
  if (type) metadata.emplace("blockType", *type);
  return ParagraphNode::make("p", AttributedText("x"), std::move(metadata));
}

TEST(Stylesheet, RulesApplyInOrderToTheNodesTheyName) {
  Stylesheet sheet;
  // Matching rules add up field by field. A header1 gets size 16 and a colour from the first rule,
  // then size 32 from its own, which names no colour, so the first one stays. An ordered item
  // matches both list rules and takes its padding from one and its bullet colour from the other.
  sheet.rules = {
      {BlockSelector::all(), {.textStyle = tk::TextStyle{.fontSize = 16, .color = tk::Color(0xFF111111)}}},
      // Plain paragraphs only: a heading is a paragraph with a block type.
      {BlockSelector::of("paragraph"), {.padding = tk::EdgeInsets::only(0, 0, 0, 32)}},
      {BlockSelector::of("header1"),
       {.textStyle = tk::TextStyle{.fontSize = 32}, .padding = tk::EdgeInsets::only(0, 48)}},
      {BlockSelector::of("listItem"), {.padding = tk::EdgeInsets::only(0, 0, 0, 14), .bulletSize = 6.0}},
      {BlockSelector::of("orderedListItem"), {.bulletColor = tk::Color(0xFF0000FF)}},
      {{.name = "image", .where = [](const DocumentNode& n) { return n.id() == "wide"; }},
       {.padding = tk::EdgeInsets::all(1)}},
  };
  struct Case {
    const char* name;
    NodePtr node;
    double fontSize;
    tk::EdgeInsets padding;
    std::optional<tk::Color> bulletColor;
  };
  const std::vector<Case> cases = {
      {"unset block type", paragraph(std::nullopt), 16, tk::EdgeInsets::only(0, 0, 0, 32), std::nullopt},
      {"plain paragraph", paragraph("paragraph"), 16, tk::EdgeInsets::only(0, 0, 0, 32), std::nullopt},
      {"heading", paragraph("header1"), 32, tk::EdgeInsets::only(0, 48), std::nullopt},
      {"other heading", paragraph("header4"), 16, {}, std::nullopt},
      {"ordered item", ListItemNode::make("li", ListItemType::ordered, AttributedText("x")), 16,
       tk::EdgeInsets::only(0, 0, 0, 14), tk::Color(0xFF0000FF)},
      {"unordered item", ListItemNode::make("li", ListItemType::unordered, AttributedText("x")), 16,
       tk::EdgeInsets::only(0, 0, 0, 14), std::nullopt},
      {"image the rule narrows to", ImageNode::make("wide", "a.png"), 16, tk::EdgeInsets::all(1), std::nullopt},
      {"another image", ImageNode::make("small", "a.png"), 16, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto style = sheet.styleFor(*c.node);
    // The rule for all nodes sets a text style, so there is one to dereference in each case.
    EXPECT_EQ(style.textStyle->fontSize, c.fontSize) << c.name;
    EXPECT_EQ(style.textStyle->color, tk::Color(0xFF111111)) << c.name << ": earlier fields stay";
    // Where no matching rule sets a padding, as for header4, the field is unset and compares as
    // zero insets.
    EXPECT_EQ(style.padding.value_or(tk::EdgeInsets{}), c.padding) << c.name;
    EXPECT_EQ(style.bulletColor, c.bulletColor) << c.name;
  }
}

TEST(Stylesheet, InlineStylesComeFromTheStylerOrTheDefaults) {
  const tk::TextStyle base{.fontSize = 16};
  Stylesheet sheet;
  const auto bold = sheet.inlineStyle({Attribution::bold()}, base);
  EXPECT_EQ(bold.fontWeight, tk::FontWeight::w700);
  EXPECT_EQ(bold.fontSize, 16);
  EXPECT_EQ(sheet.inlineStyle({Attribution::underline()}, base).decoration, tk::TextDecoration::underline);
  EXPECT_EQ(sheet.inlineStyle({}, base), base);

  // An installed styler takes over from the defaults and does not build on them: bold now turns
  // red, and the weight it got above is no longer set.
  sheet.inlineStyles = [](const std::set<Attribution>& a, const tk::TextStyle& b) {
    auto s = b;
    if (a.contains(Attribution::bold())) s.color = tk::Color(0xFFFF0000);
    return s;
  };
  EXPECT_EQ(sheet.inlineStyle({Attribution::bold()}, base).color, tk::Color(0xFFFF0000));
  EXPECT_FALSE(sheet.inlineStyle({Attribution::bold()}, base).fontWeight.has_value());
}

}  // namespace
