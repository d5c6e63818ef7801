// The editor's separator block: a view model with no selection, caret or
// padding of its own whatever the stylesheet says, and the read view's rule
// drawn at the block's opacity, leaving touches to the editor.
#include <gtest/gtest.h>

#include <memory>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/sheet_content_edition_component_builders.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_horizontal_rule.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/editor/component_view_models.hpp"
#include "toolkit/editor/document.hpp"
#include "toolkit/editor/horizontal_rule_node.hpp"
#include "toolkit/editor/image_node.hpp"
#include "toolkit/editor/stylesheet.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::horizontal_rule_block_test {
namespace {

namespace ed = tk::editor;
namespace find = tk::find;

// Takes a separator node through the two stages of the editor's builders: node to view model, then
// view model to widget. The first test searches the builder list for a model and applies a
// stylesheet to it, which must not change its colours or padding. The second goes straight to the
// front builder, sets an opacity on the model and inspects the widgets wrapped around the rule.
TEST(HorizontalRuleBlockTest, TheRuleKeepsItsTransparentColoursAndNoPaddingUnderAnyStylesheet) {
  const auto builders = sheetContentEditionComponentBuilders({});
  const ed::Document document({ed::HorizontalRuleNode::make(
      "r", {{std::string(ed::metadata_keys::createdAt), std::int64_t{1'700'000'000'000}}})});
  ed::ComponentViewModelPtr vm;
  // A builder answers null for a node it does not handle, and the first model found wins. If every
  // builder declines, vm ends up null and the assertion below stops the test.
  for (const auto& builder : builders) {
    if ((vm = builder->createViewModel(document, *document.nodeAt(0)))) break;
  }
  ASSERT_TRUE(vm);
  // Makes sure the separator got the rule's own kind of model, not that of a builder that happened
  // to accept the node.
  ASSERT_NE(dynamic_cast<const ed::HorizontalRuleComponentViewModel*>(vm.get()), nullptr);
  EXPECT_EQ(vm->createdAt, 1'700'000'000'000);

  // What the editor does next: the stylesheet's block style and colours.
  ed::Stylesheet stylesheet;
  // Neither colour is transparent, so a model that took them over would fail the checks below.
  stylesheet.selectionColor = tk::Color(0x290086FF);
  stylesheet.caretColor = tk::Color(0xFF161614);
  vm->applyStyles({.padding = tk::EdgeInsets::all(8)}, stylesheet);
  EXPECT_EQ(vm->selectionColor, tk::colors::transparent);
  EXPECT_EQ(vm->caretColor, tk::colors::transparent);
  // The block style asked for 8 on every side, yet the model has to stay at zero.
  EXPECT_EQ(vm->padding, tk::EdgeInsets{});
  EXPECT_EQ(vm->opacity, 1);
}

TEST(HorizontalRuleBlockTest, TheRuleIsDrawnAtTheBlocksOpacityAndLetsTouchesThrough) {
  const auto builders = sheetContentEditionComponentBuilders({});
  const ed::Document document({ed::HorizontalRuleNode::make("r")});
  const ed::ComponentContext context{document};
  // Relies on the rule's builder being first in the list. Another builder in front would decline
  // the node, or fail the checks further down.
  auto vm = builders.front()->createViewModel(document, *document.nodeAt(0));
  ASSERT_TRUE(vm);
  // Differs from the 1 that the first test finds on an untouched model, so a widget that ignores
  // the model's opacity is noticed.
  vm->opacity = 0.5;
  // The rule's builder takes no other block's model.
  EXPECT_EQ(builders.front()->createComponent(context, ed::ImageComponentViewModel("img")), nullptr);

  tk::testing::WidgetTester tester;
  tester.pumpWidget(testing::themedTestApp(tk::ThemeMode::light, builders.front()->createComponent(context, *vm)));
  ASSERT_TRUE(tester.any(find::byType<SheetContentHorizontalRule>()));
  // Searches upwards from the rule, because an opacity only affects what lies beneath it.
  const auto opacity = find::ancestor(find::byType<SheetContentHorizontalRule>(), find::byType<tk::Opacity>());
  ASSERT_TRUE(tester.any(opacity));
  EXPECT_EQ(tester.widget<tk::Opacity>(opacity).opacity(), 0.5);
  // This wrapper too must be an ancestor of the rule, or the rule itself would still take part in
  // hit testing.
  EXPECT_TRUE(
      tester.any(find::ancestor(find::byType<SheetContentHorizontalRule>(), find::byType<tk::IgnorePointer>())));
}

}  // namespace
}  // namespace quorvel::horizontal_rule_block_test
