// The insert menu: its grid on a phone and a tablet, the choice each item
// makes, the menu closing first, and the dark pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_bottom_sheet.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel::insert_bottom_sheet_test {

using ::testing::ElementsAre;
namespace find = tk::find;
using Type = SheetContentEditionTextType;

TEST(InsertGridSpacingTest, FourTilesFillTheWidthAndNeverOverlap) {
  const std::vector<std::pair<double, double>> cases = {
      {342, 18}, {626, 338.0 / 3}, {288, 0}, {250, 0}, {0, 0}};
  for (const auto& [width, spacing] : cases) {
    SCOPED_TRACE(width);
    EXPECT_DOUBLE_EQ(sheetContentEditionInsertHorizontalSpacingForWidth(width), spacing);
  }
}

TEST(InsertGridChunkTest, TenItemsMakeRowsOfFourFourAndTwo) {
  const auto rows = sheetContentEditionInsertChunkItems(std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_THAT(rows, ElementsAre(ElementsAre(0, 1, 2, 3), ElementsAre(4, 5, 6, 7), ElementsAre(8, 9)));
}

class InsertBottomSheetTest : public ::testing::Test {
 protected:
  tk::testing::WidgetTester tester;
  tk::BuildContext* home = nullptr;
  std::vector<std::string> log;
  std::optional<tk::Future<void>> menu;

  void open(tk::Size surface, tk::ThemeMode mode = tk::ThemeMode::light) {
    tester.setSurfaceSize(surface);
    tester.pumpWidget(testing::themedTestApp(mode, tk::Navigator({.home = [this](tk::BuildContext& c) {
                                               home = &c;
                                               return tk::WidgetPtr(tk::SizedBox({}));
                                             }})));
    const auto note = [this](std::string what) {
      return [this, what] { log.push_back(what + (menuStillUp() ? " (menu up)" : "")); };
    };
    menu = showSheetContentEditionInsertBottomSheet(
        *home, {.onTextType =
                    [this](Type type) {
                      log.push_back("type " + std::to_string(static_cast<int>(type)) +
                                    (menuStillUp() ? " (menu up)" : ""));
                    },
                .onSeparator = note("separator"),
                .onTable = note("table")});
    tester.pumpAndSettle();
  }
  bool menuStillUp() { return tk::Navigator::of(*home, true).canPop(); }
  static find::Finder item(std::string_view key) {
    return find::byWidgetPredicate(
        [key](const tk::Widget& w) {
          const auto* i = dynamic_cast<const SheetContentEditionInsertBottomSheetItem*>(&w);
          return i != nullptr && i->labelKey() == key;
        },
        std::string(key));
  }
};

TEST_F(InsertBottomSheetTest, TheGridFillsTheSheetOnAPhoneAndATablet) {
  struct Case {
    tk::Size surface;
    double content, spacing;
  };
  for (const auto& c : {Case{{390, 844}, 342, 18}, Case{{1024, 1366}, 626, 338.0 / 3}}) {
    SCOPED_TRACE(c.surface.width);
    open(c.surface);
    EXPECT_DOUBLE_EQ(tester.sizeOf(find::byType<SheetContentEditionInsertBottomSheetGridLayout>()).width, c.content);
    std::map<double, std::vector<double>> rows;  // top → lefts
    for (const auto& entry : sheetContentEditionInsertItems()) {
      const auto rect = tester.rectOf(item(entry.labelKey));
      EXPECT_DOUBLE_EQ(rect.width, 72);
      rows[rect.top].push_back(rect.left);
    }
    ASSERT_EQ(rows.size(), 3U);
    std::vector<std::vector<double>> lefts;
    for (auto& [top, row] : rows) lefts.push_back(row);
    EXPECT_EQ(lefts[0].size(), 4U);
    EXPECT_EQ(lefts[1].size(), 4U);
    ASSERT_EQ(lefts[2].size(), 2U);
    EXPECT_NEAR(lefts[0][1] - lefts[0][0], 72 + c.spacing, 1e-9);
    EXPECT_NEAR(lefts[0][3] + 72 - lefts[0][0], c.content, 1e-9);
    // The short last row starts at the left, spaced like the others.
    EXPECT_NEAR(lefts[2][0], lefts[0][0], 1e-9);
    EXPECT_NEAR(lefts[2][1], lefts[0][1], 1e-9);
    tk::Navigator::of(*home, true).pop();
    tester.pumpAndSettle();
  }
}

TEST_F(InsertBottomSheetTest, EachChoiceClosesTheMenuThenCallsBack) {
  struct Case {
    std::string_view key;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"sheet_content_edition_insert_h1_label", "type " + std::to_string(static_cast<int>(Type::header2))},
      {"sheet_content_edition_insert_h2_label", "type " + std::to_string(static_cast<int>(Type::header3))},
      {"sheet_content_edition_insert_h3_label", "type " + std::to_string(static_cast<int>(Type::header4))},
      {"sheet_content_edition_insert_body_label", "type " + std::to_string(static_cast<int>(Type::paragraph))},
      {"sheet_content_edition_insert_quote_label", "type " + std::to_string(static_cast<int>(Type::quote))},
      {"sheet_content_edition_insert_blockquote_label", "type " + std::to_string(static_cast<int>(Type::blockquote))},
      {"sheet_content_edition_insert_separator_label", "separator"},
      {"sheet_content_edition_insert_table_label", "table"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key));
    log.clear();
    open({390, 844});
    ASSERT_TRUE(tester.tap(item(c.key)));
    tester.pumpAndSettle();
    EXPECT_THAT(log, ElementsAre(c.expected));
    ASSERT_TRUE(menu->isDone());
    EXPECT_FALSE(tester.any(find::byType<SheetContentEditionInsertBottomSheetGridLayout>()));
  }
}

class InsertBottomSheetThemeTest : public InsertBottomSheetTest,
                                   public ::testing::WithParamInterface<tk::ThemeMode> {};

TEST_P(InsertBottomSheetThemeTest, ThePicturesFollowTheTheme) {
  open({390, 844}, GetParam());
  std::vector<std::string> assets;
  for (auto* element : tester.findAll(find::byType<tk::Image>())) {
    assets.push_back(static_cast<const tk::Image&>(element->widget()).source().path);
  }
  const bool dark = GetParam() == tk::ThemeMode::dark;
  const std::vector<std::pair<std::string, std::string>> twins = {
      {CustomImages::sheetContentInsertSeparatorGhostText(), CustomImages::sheetContentInsertSeparatorGhostTextDark()},
      {CustomImages::sheetContentInsertSeparatorDash(), CustomImages::sheetContentInsertSeparatorDashDark()},
      {CustomImages::sheetContentInsertQuote(), CustomImages::sheetContentInsertQuoteDark()},
      {CustomImages::sheetContentInsertTable(), CustomImages::sheetContentInsertTableDark()},
      {CustomImages::sheetContentInsertBlockquote(), CustomImages::sheetContentInsertBlockquoteDark()},
  };
  for (const auto& [light, darkTwin] : twins) {
    SCOPED_TRACE(light);
    EXPECT_EQ(std::count(assets.begin(), assets.end(), dark ? darkTwin : light) > 0, true);
    EXPECT_EQ(std::count(assets.begin(), assets.end(), dark ? light : darkTwin), 0);
  }
  // The gallery and camera pictures have no twin.
  EXPECT_EQ(std::count(assets.begin(), assets.end(), CustomImages::sheetContentInsertCamera()), 1);
}

INSTANTIATE_TEST_SUITE_P(Themes, InsertBottomSheetThemeTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::insert_bottom_sheet_test
