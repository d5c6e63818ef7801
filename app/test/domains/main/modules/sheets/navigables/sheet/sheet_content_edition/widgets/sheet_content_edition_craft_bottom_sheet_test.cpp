// The floating frame of the secondary sheets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace quorvel::craft_bottom_sheet_test {

using ::testing::ElementsAre;
namespace find = tk::find;

// Shows the sheet at the bottom of a themed app, once per theme mode, and checks its spacing,
// corners, shadow, close button and header from the laid-out widgets. A test calls show() first,
// and the finders then read the tree that was pumped last. Taps that reach the default close
// action are counted in closes, while the tester records haptics across pumps.
class CraftBottomSheetTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  tk::testing::WidgetTester tester;
  int closes = 0;

  // An empty onClose is replaced by the counter, so a test that passes its own action leaves
  // closes as it was. The content has a fixed height of 100.
  void show(std::string title = "sheet_content_chapter_picker_title", std::function<void()> onClose = {}) {
    if (!onClose) onClose = [this] { ++closes; };
    tester.pumpWidget(testing::themedTestApp(
        GetParam(), tk::Align({.alignment = tk::Alignment::bottomCenter()},
                              SheetContentEditionCraftBottomSheet(
                                  std::move(title), std::move(onClose),
                                  tk::SizedBox({.width = tk::kInfinity, .height = 100}, tk::Text("content"))))));
  }
  // Takes the first Box below the sheet, so the card has to stay ahead of any other Box in there.
  // Ask again after each show() instead of keeping the reference across a pump.
  const tk::Box& card() {
    return tester.widget<tk::Box>(
        find::descendant(find::byType<SheetContentEditionCraftBottomSheet>(), find::byType<tk::Box>()).first());
  }
};

TEST_P(CraftBottomSheetTest, TheContentEndsTheSafeAreaPlus24AboveTheCardsBottom) {
  // With an inset of 34 the gap must be 58, and with 0 it must be 24. This shows that the 24 is
  // added to the inset and does not merely act as a minimum.
  for (const double inset : {34.0, 0.0}) {
    SCOPED_TRACE(inset);
    // Set before show(), so that the sheet is built with this inset.
    tester.setSafeArea(tk::EdgeInsets::only(0, 0, 0, inset));
    show();
    const auto cardRect = tester.rectOf(
        find::descendant(find::byType<SheetContentEditionCraftBottomSheet>(), find::byType<tk::Box>()).first());
    const auto content = tester.rectOf(find::byText("content"));
    EXPECT_DOUBLE_EQ(cardRect.bottom() - content.bottom(), inset + 24);
    EXPECT_EQ(card().options().borderRadius,
              tk::BorderRadius::vertical(tk::Radius::circular(24), tk::Radius::circular(48)));
  }
}

TEST_P(CraftBottomSheetTest, TheShadowIsBlackInTheDarkAndTheTokenInTheLight) {
  show();
  // Stops the test here when there is no shadow, because the next line reads index 0.
  ASSERT_EQ(card().options().shadows.size(), 1U);
  const auto& shadow = card().options().shadows[0];
  EXPECT_EQ(shadow.offset, (tk::Offset{0, 8}));
  EXPECT_EQ(shadow.blurRadius, 40);
  if (GetParam() == tk::ThemeMode::dark) {
    EXPECT_EQ(shadow.color, tk::colors::black.withOpacity(0.8));
  } else {
    // The token is resolved from the sheet's own element, so the expected colour comes from the
    // theme the sheet was built under.
    EXPECT_EQ(shadow.color,
              CustomTokens::shadowVeryIntense(tester.element(find::byType<SheetContentEditionCraftBottomSheet>())));
  }
}

TEST_P(CraftBottomSheetTest, TheCloseButtonGivesALightImpactThenRunsTheActionOnce) {
  show();
  tester.tap(find::byType<SheetContentEditionCraftBottomSheetCloseButton>());
  tester.pump();
  EXPECT_EQ(closes, 1);
  EXPECT_THAT(tester.haptics(), ElementsAre("lightImpact"));
  // An action that does nothing still gives the impact.
  show("sheet_content_chapter_picker_title", [] {});
  tester.tap(find::byType<SheetContentEditionCraftBottomSheetCloseButton>());
  tester.pump();
  // Still 1, because the second show() brought its own empty action and the counter was not
  // attached to this sheet.
  EXPECT_EQ(closes, 1);
  // One impact from each of the two taps, since pumping a new sheet does not clear the record.
  EXPECT_EQ(tester.haptics().size(), 2U);
}

TEST_P(CraftBottomSheetTest, ALongTitleLeavesTheCloseButtonAtTheRightEnd) {
  show(std::string(300, 'x'));
  const auto frame = tester.rectOf(find::byType<SheetContentEditionCraftBottomSheetHeader>());
  const auto close = tester.rectOf(find::byType<SheetContentEditionCraftBottomSheetCloseButton>());
  // Measured against the header, not the card, so the card's padding plays no part.
  EXPECT_DOUBLE_EQ(close.right(), frame.right());
  // The 300 characters must not squeeze the button either, only the title gives way.
  EXPECT_EQ(close.width, SheetContentEditionCraftBottomSheetCloseButton::kSize);
}

INSTANTIATE_TEST_SUITE_P(Themes, CraftBottomSheetTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::craft_bottom_sheet_test
