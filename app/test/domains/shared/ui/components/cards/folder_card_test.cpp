// The folder card over the real sheets and folders managers, a recording
// folder sheet launcher and a router.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lib/domains/shared/enums/folder_color.hpp"
#include "app/lib/domains/shared/ui/components/cards/folder_card.hpp"
#include "app/lib/domains/shared/ui/typography/custom_text_styles.hpp"
#include "app/test/domains/shared/ui/components/cards/cards_test_support.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel::folder_card_test {

namespace find = tk::find;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shows one folder card over managers filled with rows, then reads back its texts, sizes and
// position, or what a tap or long press did to the selection, the route and the launcher. The card
// is given only a folder and an orientation, so its counts come from the loaded sheets. Rows
// therefore have to be loaded before showTile, which builds the card from the first folder the
// manager holds. The tests run in light and dark.
class FolderCardTest : public testing::CardsFixture, public ::testing::WithParamInterface<tk::ThemeMode> {
 protected:
  // The folder under test has to come first in the manager's list, which is why the tests load row
  // 7 ahead of row 8.
  ReviewSheetFolder folder() const { return folders->folders().at(0); }
  void showTile(bool horizontal = false) {
    show(GetParam(), tk::Column({}, {FolderCard({.folder = folder(), .isHorizontal = horizontal})}));
  }
  double fontSizeOf(const std::string& text) const {
    // A text without a size of its own reads as 0, which matches no expected size, so the check
    // fails instead of passing by chance.
    return tester.widget<tk::Text>(find::byText(text)).style().fontSize.value_or(0);
  }
};

TEST_P(FolderCardTest, CountsTheFoldersSheetsAndTheRoundedAcquiredShare) {
  loadFolders({testing::cardFolderRow(7, "lavanda"), testing::cardFolderRow(8, "cucumber", "Maths")});
  struct Case {
    std::vector<bool> acquired;  // the folder's sheets
    const char* count;
    const char* pill;
  };
  // One in three is 33.3 and shows 33; two in three is 66.7 and shows 67, which cutting off the
  // decimals would miss. An empty folder gives 0 % without dividing by zero, and takes the plural.
  const std::vector<Case> cases{
      {{}, "0 fiches", "0 % acquis"},
      {{true}, "1 fiche", "100 % acquis"},
      {{true, false}, "2 fiches", "50 % acquis"},
      {{true, false, false}, "3 fiches", "33 % acquis"},
      {{true, true, false}, "3 fiches", "67 % acquis"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count + std::string(" / ") + c.pill);
    // An acquired sheet of another folder counts for neither.
    std::vector<Json> rows{testing::cardSheetRow(100, 8, true)};
    for (std::size_t i = 0; i < c.acquired.size(); ++i) {
      // Ids run from 1, clear of the other folder's sheet 100.
      rows.push_back(testing::cardSheetRow(static_cast<std::int64_t>(i + 1), 7, c.acquired[i]));
    }
    loadSheets(rows);
    showTile();
    EXPECT_TRUE(tester.any(find::byText(c.count)));
    // The share is rounded over this folder's sheets alone. If sheet 100 were counted, the empty
    // folder would show 100 %.
    EXPECT_TRUE(tester.any(find::byText(c.pill)));
    // The pill's text takes the folder's dark tone.
    EXPECT_EQ(tester.widget<tk::Text>(find::byText(c.pill)).style().color, tk::Color(0xFF371584));
  }
}

TEST_P(FolderCardTest, ATapSelectsTheFolderAndOpensIt) {
  loadFolders({testing::cardFolderRow(7, "mimosa")});
  loadSheets({testing::cardSheetRow(1, 7, true)});
  showTile();
  tester.tap(find::byText("Histoire"));
  tester.pumpAndSettle();
  EXPECT_THAT(tester.haptics(), ElementsAre("mediumImpact"));
  EXPECT_EQ(folders->selectedFolderId(), 7);
  EXPECT_EQ(router->location(), "/sheets/folder");
  EXPECT_THAT(launcher->shown, IsEmpty());
}

TEST_P(FolderCardTest, ALongPressSelectsTheFolderAndOpensItsEditSheetWithoutOpeningIt) {
  loadFolders({testing::cardFolderRow(7, "pinky"), testing::cardFolderRow(8, "evian")});
  // Two sheets belong to folder 7 and one to folder 8, so the count of 2 handed to the launcher is
  // the pressed folder's, acquired or not.
  loadSheets({testing::cardSheetRow(1, 7, true), testing::cardSheetRow(2, 7, false), testing::cardSheetRow(3, 8, true)});
  showTile();
  tester.longPress(find::byText("Histoire"));
  tester.pumpAndSettle();
  // The mediumImpact of a plain tap comes here too, ahead of the heavyImpact.
  EXPECT_THAT(tester.haptics(), ElementsAre("mediumImpact", "heavyImpact"));
  EXPECT_EQ(folders->selectedFolderId(), 7);
  // Stops the test here when nothing was launched, since the next lines index the first entry.
  ASSERT_EQ(launcher->shown.size(), 1u);
  EXPECT_EQ(launcher->shown[0].folderId, 7);
  EXPECT_EQ(launcher->shown[0].sheetCount, 2);
  EXPECT_EQ(router->location(), "/");
}

TEST_P(FolderCardTest, CompactSizesApplyToTheVerticalTileOnly) {
  // No sheets are loaded, so the pill reads "0 % acquis", the text whose size is looked up below.
  loadFolders({testing::cardFolderRow(7, "evian")});
  struct Case {
    const char* name;
    double screenHeight;
    bool horizontal;
    double nameSize;
    double pillSize;
  };
  // The regular sizes come from the typography helpers, so a change there carries over; the
  // compact 14 and 8 are fixed in the cases.
  const double title = titleFontSize(TitleFontSizeHelper::level4_bold);
  const double pill = bodyFontSize(BodyFontSizeHelper::XS_bold);
  // The last two cases share the height of 700 and differ only in orientation: the banner keeps
  // its regular sizes where the tile shrinks.
  const std::vector<Case> cases{
      {"tall tile", 844, false, title, pill},
      {"compact tile", 700, false, 14, 8},
      {"compact banner", 700, true, title, pill},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The surface is set before the card is shown, so the card is built for this height.
    tester.setSurfaceSize({390, c.screenHeight});
    showTile(c.horizontal);
    EXPECT_DOUBLE_EQ(fontSizeOf("Histoire"), c.nameSize);
    EXPECT_DOUBLE_EQ(fontSizeOf("0 % acquis"), c.pillSize);
  }
}

TEST_P(FolderCardTest, TheBannerSitsOnItsNinePatchImageWithTheThemesTopInset) {
  loadFolders({testing::cardFolderRow(7, "mandarin")});
  showTile(true);
  const bool dark = GetParam() == tk::ThemeMode::dark;
  // A box counts as the background only when it has an image, which passes over plain boxes such
  // as the icon's disc.
  const auto background = find::byWidgetPredicate(
      [](const tk::Widget& w) {
        const auto* box = dynamic_cast<const tk::Box*>(&w);
        return box != nullptr && box->options().image.has_value();
      },
      "the banner's background");
  // The optional can be read without a check because the finder matches only boxes that have an
  // image.
  const auto& image = *tester.widget<tk::Box>(background).options().image;
  EXPECT_EQ(image.asset, std::string(dark ? bkgImgDark(FolderColor::mandarin) : bkgImg(FolderColor::mandarin)));
  EXPECT_EQ(tester.renderNode(background).props["image"]["centerSlice"], nlohmann::ordered_json::parse("[100,24,330,90]"));
  const tk::Rect banner = tester.rectOf(background);
  EXPECT_DOUBLE_EQ(banner.height, FolderCard::kBannerHeight);
  // The icon disc opens the content row.
  const auto icon = find::ancestor(find::byIcon(folder().icon()), find::byType<tk::Box>());
  const tk::Rect disc = tester.rectOf(icon);
  // The row starts 5 lower in dark (31 against 26), while the left inset is 16 in both themes.
  EXPECT_DOUBLE_EQ(disc.top - banner.top, dark ? 31 : 26);
  EXPECT_DOUBLE_EQ(disc.left - banner.left, 16);
}

INSTANTIATE_TEST_SUITE_P(Themes, FolderCardTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::folder_card_test
