/*
 * Checks that nodes compare by kind and content, that copying depends on the kind of selection,
 * and that a Document's id lookup agrees with the order of its nodes. The fixed cases walk a small
 * document through insertion, removal and replacement, each step building on the state before it.
 * The randomized case makes the same edits on a plain vector of ids and compares the two.
 */
#include "toolkit/editor/document.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/list_item_node.hpp"
#include "toolkit/editor/paragraph_node.hpp"
#include "toolkit/editor/task_node.hpp"

using namespace tk::editor;

namespace {

TEST(DocumentNodes, AreEqualByValueAndKind) {
  const auto a = ParagraphNode::make("1", AttributedText("x"), {{"blockType", std::string("header2")}});
  EXPECT_EQ(*a, *ParagraphNode::make("1", AttributedText("x"), {{"blockType", std::string("header2")}}));
  EXPECT_NE(*a, *ParagraphNode::make("1", AttributedText("x")));
  EXPECT_NE(*a, *ParagraphNode::make("2", AttributedText("x"), a->metadata()));
  EXPECT_NE(*a, *ListItemNode::make("1", ListItemType::ordered, AttributedText("x"), 0, a->metadata()));
  EXPECT_NE(*ListItemNode::make("1", ListItemType::ordered, AttributedText("x"), 0),
            *ListItemNode::make("1", ListItemType::ordered, AttributedText("x"), 1));
  EXPECT_NE(*TaskNode::make("1", AttributedText("x"), true), *TaskNode::make("1", AttributedText("x"), false));
  EXPECT_NE(*ImageNode::make("1", "a.png", "", {320, std::nullopt}), *ImageNode::make("1", "a.png", "", {320, 240}));
  EXPECT_EQ(*HorizontalRuleNode::make("1"), *HorizontalRuleNode::make("1"));
}

// The outer optional tells whether the node accepts this kind of selection, the inner one whether
// that selection yields text. A paragraph given a block selection fails at the outer level, while
// a rule copied whole succeeds with nothing inside.
TEST(DocumentNodes, CopyContentDependsOnTheSelectionKind) {
  const auto text = ParagraphNode::make("p", AttributedText("hello"));
  // The ends may come in either order: 4 to 1 still gives characters 1 up to 4.
  EXPECT_EQ(text->copyContent(TextNodeSelection{4, 1}).value(), "ell");
  EXPECT_EQ(text->copyContent(TextNodeSelection{2, 2}).value(), std::nullopt);
  EXPECT_FALSE(text->copyContent(UpstreamDownstreamNodeSelection::all()).has_value());
  const auto rule = HorizontalRuleNode::make("r");
  EXPECT_EQ(rule->copyContent(UpstreamDownstreamNodeSelection::all()).value(), std::nullopt);
  EXPECT_FALSE(rule->copyContent(TextNodeSelection{0, 1}).has_value());
}

TEST(Document, KeepsTheIdIndexTableThroughChanges) {
  Document document({ParagraphNode::make("a", {}), ParagraphNode::make("b", {}), ParagraphNode::make("c", {})});
  // The order becomes a, r, b, c, so b moves from 1 to 2; removing a then shifts every later index
  // back by one.
  document.insertAt(1, HorizontalRuleNode::make("r"));
  EXPECT_EQ(document.indexOf("b"), 2U);
  document.remove("a");
  EXPECT_EQ(document.indexOf("r"), 0U);
  EXPECT_EQ(document.indexOf("c"), 2U);
  EXPECT_EQ(document.indexOf("a"), std::nullopt);
  document.replace("r", ParagraphNode::make("n", {}));
  EXPECT_EQ(document.indexOf("n"), 0U);
  EXPECT_EQ(document.indexOf("r"), std::nullopt);
  EXPECT_EQ(document.nodeAfter("n")->id(), "b");
  EXPECT_EQ(document.nodeBefore("n"), nullptr);
  EXPECT_THROW(document.insertAt(0, ParagraphNode::make("b", {})), std::invalid_argument);
  // Node order decides first, so offset 3 in b precedes offset 0 in c. Offsets count only within
  // one node.
  EXPECT_TRUE(document.isBefore(DocumentPosition::text("b", 3), DocumentPosition::text("c", 0)));
  EXPECT_TRUE(document.isBefore(DocumentPosition::text("b", 1), DocumentPosition::text("b", 2)));
  EXPECT_FALSE(document.isBefore(DocumentPosition::text("c", 0), DocumentPosition::text("b", 9)));
}

// Random inserts, removals and replacements, many ids sharing probe runs,
// checked against a plain list after every step.
TEST(Document, IdIndexFollowsAListThroughRandomEdits) {
  // The constant seed repeats the same sequence on each run, so a reported step can be reached
  // again.
  std::mt19937 random(7);
  Document document;
  std::vector<std::string> model;
  int next = 0;
  for (int step = 0; step < 2000; ++step) {
    const auto choice = random() % 10;
    // An empty list has nothing to remove or replace, so it forces an insertion. Otherwise five
    // draws in ten insert, three remove and two replace.
    if (model.empty() || choice < 5) {
      const auto at = random() % (model.size() + 1);
      const auto id = std::to_string(next++);
      document.insertAt(at, ParagraphNode::make(id, {}));
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), id);
    } else if (choice < 8) {
      const auto at = random() % model.size();
      ASSERT_TRUE(document.remove(model[at]));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      const auto at = random() % model.size();
      const auto id = std::to_string(next++);
      ASSERT_TRUE(document.replace(model[at], ParagraphNode::make(id, {})));
      model[at] = id;
    }
    ASSERT_EQ(document.size(), model.size());
    for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(document.indexOf(model[i]), i) << "step " << step;
    // This id has not been handed out yet, so the lookup must miss.
    ASSERT_EQ(document.indexOf(std::to_string(next)), std::nullopt);
  }
  ASSERT_FALSE(model.empty());
  EXPECT_THROW(document.insertAt(0, ParagraphNode::make(model.back(), {})), std::invalid_argument);
}

TEST(Document, RefusesRepeatedIdsAndKeepsItsNodes) {
  Document document({ParagraphNode::make("a", {})});
  // The repeat lies within the new list itself, and the refusal must leave the old node and its
  // index in place.
  EXPECT_THROW(document.setNodes({ParagraphNode::make("x", {}), ParagraphNode::make("x", {})}), std::invalid_argument);
  EXPECT_EQ(document.indexOf("a"), 0U);
  EXPECT_EQ(document.indexOf("x"), std::nullopt);
}

TEST(NodeIds, AreFreshUuids) {
  const auto a = newNodeId();
  // A UUID's text form has 32 hex digits and 4 hyphens.
  EXPECT_EQ(a.size(), 36U);
  EXPECT_NE(a, newNodeId());
}

}  // namespace
