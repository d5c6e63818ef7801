// The insert menu: its grid on a phone and a tablet, the choice each item
// makes, the menu closing first, and the dark pictures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/sheet_content_edition_image_crop_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_insert_bottom_sheet.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/utils/app_temporary_directory.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets/image_crop_test_pictures.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "platform/plugins/recording_image_picker.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/image.hpp"

namespace quorvel::insert_bottom_sheet_test {

using ::testing::ElementsAre;
namespace find = tk::find;
using Type = SheetContentEditionTextType;

// A tile is 72 wide, so four of them need 288, and what is left of the width is shared by the
// three gaps between them. Below 288 the spacing has to stop at 0: a negative gap would push the
// tiles over each other.
TEST(InsertGridSpacingTest, FourTilesFillTheWidthAndNeverOverlap) {
  // (342 - 288) / 3 = 18 and (626 - 288) / 3 = 338 / 3. At 288 nothing is left to share, and 250
  // would give a negative gap if the result were not held at 0.
  const std::vector<std::pair<double, double>> cases = {
      {342, 18}, {626, 338.0 / 3}, {288, 0}, {250, 0}, {0, 0}};
  for (const auto& [width, spacing] : cases) {
    SCOPED_TRACE(width);
    EXPECT_DOUBLE_EQ(sheetContentEditionInsertHorizontalSpacingForWidth(width), spacing);
  }
}

// The items keep their order, and the last row is left short instead of being padded to four.
TEST(InsertGridChunkTest, TenItemsMakeRowsOfFourFourAndTwo) {
  const auto rows = sheetContentEditionInsertChunkItems(std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_THAT(rows, ElementsAre(ElementsAre(0, 1, 2, 3), ElementsAre(4, 5, 6, 7), ElementsAre(8, 9)));
}

class InsertBottomSheetTest : public ::testing::Test {
 protected:
  tk::testing::WidgetTester tester;
  // Set when the home page is built, so it is null until open() has pumped the app.
  tk::BuildContext* home = nullptr;
  // What the menu called, in order. An entry ends with " (menu up)" when the menu was still there
  // at the moment of the call.
  std::vector<std::string> log;
  // Empty until open() has shown a menu. Its future being done is how the tests know that the menu
  // has closed.
  std::optional<tk::Future<void>> menu;
  // The same picker is provided to the app and held here, so a test can set its answer beforehand
  // and read its calls afterwards.
  std::shared_ptr<platform::plugins::RecordingImagePicker> picker =
      std::make_shared<platform::plugins::RecordingImagePicker>();

  // Builds the app at the given size, shows the menu over its home page and waits for the opening
  // to end. A test may call it several times: each call replaces the menu future, while the log
  // and the picker's calls stay until the test clears them.
  void open(tk::Size surface, tk::ThemeMode mode = tk::ThemeMode::light) {
    tester.setSurfaceSize(surface);
    // The app has to be pumped before the menu is shown, because building the home page is what
    // sets the context used below.
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<platform::plugins::ImagePicker>::value(picker)},
        testing::themedTestApp(mode, tk::Navigator({.home = [this](tk::BuildContext& c) {
                                 home = &c;
                                 return tk::WidgetPtr(tk::SizedBox({}));
                               }}))));
    // Makes a callback that logs its own name. The menu is looked at when the callback runs, not
    // when it is made, so the log tells which came first, the call or the closing.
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
                .onTable = note("table"),
                .image = {.onFlowStarted = note("flowStarted"),
                          .onCancelled = note("cancelled"),
                          .onImportStarted = note("importStarted"),
                          .onImportFinished = note("finished")}});
    tester.pumpAndSettle();
  }
  // Asks whether the navigator has something to pop, which stands for the menu as long as nothing
  // else has been pushed over the home page.
  bool menuStillUp() { return tk::Navigator::of(*home, true).canPop(); }
  // Finds a menu item by its label key, so the tests do not depend on the translated text. The
  // predicate keeps a view of the key, so the characters behind it must live as long as the finder
  // is used.
  static find::Finder item(std::string_view key) {
    return find::byWidgetPredicate(
        [key](const tk::Widget& w) {
          const auto* i = dynamic_cast<const SheetContentEditionInsertBottomSheetItem*>(&w);
          return i != nullptr && i->labelKey() == key;
        },
        std::string(key));
  }
};

// Checks the laid-out grid against the same widths and gaps as the spacing test: 342 on a surface
// of 390, but 626 on one of 1024, so the grid does not simply grow with the screen.
TEST_F(InsertBottomSheetTest, TheGridFillsTheSheetOnAPhoneAndATablet) {
  struct Case {
    tk::Size surface;
    double content, spacing;
  };
  for (const auto& c : {Case{{390, 844}, 342, 18}, Case{{1024, 1366}, 626, 338.0 / 3}}) {
    SCOPED_TRACE(c.surface.width);
    open(c.surface);
    EXPECT_DOUBLE_EQ(tester.sizeOf(find::byType<SheetContentEditionInsertBottomSheetGridLayout>()).width, c.content);
    // Tiles of one row share the same top, so it can serve as the key. The map sorts the rows from
    // top to bottom, and the lefts inside a row stay in the order of the items.
    std::map<double, std::vector<double>> rows;  // top → lefts
    for (const auto& entry : sheetContentEditionInsertItems()) {
      const auto rect = tester.rectOf(item(entry.labelKey));
      EXPECT_DOUBLE_EQ(rect.width, 72);
      rows[rect.top].push_back(rect.left);
    }
    // Fatal, since the checks below index three rows; the ten items must give 4, 4 and 2.
    ASSERT_EQ(rows.size(), 3U);
    std::vector<std::vector<double>> lefts;
    for (auto& [top, row] : rows) lefts.push_back(row);
    EXPECT_EQ(lefts[0].size(), 4U);
    EXPECT_EQ(lefts[1].size(), 4U);
    ASSERT_EQ(lefts[2].size(), 2U);
    // From one left edge to the next is a tile and a gap: 72 + 18 = 90 on the phone.
    EXPECT_NEAR(lefts[0][1] - lefts[0][0], 72 + c.spacing, 1e-9);
    // From the left of the first tile to the right of the fourth is the whole content: 4 × 72 + 3
    // × 18 = 342.
    EXPECT_NEAR(lefts[0][3] + 72 - lefts[0][0], c.content, 1e-9);
    // The short last row starts at the left, spaced like the others.
    EXPECT_NEAR(lefts[2][0], lefts[0][0], 1e-9);
    EXPECT_NEAR(lefts[2][1], lefts[0][1], 1e-9);
    // The menu is popped and its closing played out, so the next size starts from the bare home
    // page.
    tk::Navigator::of(*home, true).pop();
    tester.pumpAndSettle();
  }
}

// Covers the choices that need no picture. Each one must call back once, with the menu already
// gone.
TEST_F(InsertBottomSheetTest, EachChoiceClosesTheMenuThenCallsBack) {
  struct Case {
    std::string_view key;
    std::string expected;
  };
  // The heading labels are one level off the types they give: h1 makes a header2, h2 a header3 and
  // h3 a header4.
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
    // The match is exact, so it also checks the order: a callback made too early would have logged
    // the same name followed by " (menu up)".
    EXPECT_THAT(log, ElementsAre(c.expected));
    ASSERT_TRUE(menu->isDone());
    EXPECT_FALSE(tester.any(find::byType<SheetContentEditionInsertBottomSheetGridLayout>()));
  }
}

// Unlike the other choices, a picture item calls flowStarted while the menu is still up. The
// picker is asked 320 ms after that, and both ways of ending without a picture come back as
// "cancelled".
TEST_F(InsertBottomSheetTest, ThePictureItemsCloseTheMenuAndAskThePicker320MsLater) {
  // The random part of the name keeps runs on the same machine out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("quorvel-insert-picture-" + tk::uuidV4());
  std::filesystem::create_directories(dir);
  const auto photo = dir / "photo.jpg";
  const auto jpeg = testing::makeTestJpeg(90, 60);
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the picker hands out its path.
  std::ofstream(photo, std::ios::binary)
      .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  using Source = platform::plugins::ImageSource;
  struct Case {
    std::string_view key;
    Source source;
    bool picks;  // a picture comes back: the crop sheet opens, then is closed
  };
  // The gallery round gives no picture; the camera round gives one, whose crop sheet is then
  // closed.
  for (const auto& c : {Case{"sheet_content_edition_insert_gallery_label", Source::gallery, false},
                        Case{"sheet_content_edition_insert_camera_label", Source::camera, true}}) {
    SCOPED_TRACE(std::string(c.key));
    log.clear();
    picker->calls.clear();
    // The answer is set before the tap, so it is ready when the picker is asked.
    if (c.picks) {
      picker->answer(photo.string());
    } else {
      picker->cancel();
    }
    open({390, 844});
    ASSERT_TRUE(tester.tap(item(c.key)));
    // One frame without moving the clock. Settling here could run through the delay that the next
    // steps measure.
    tester.pump();
    EXPECT_THAT(log, ElementsAre("flowStarted (menu up)"));
    // One millisecond short of the delay: the menu has closed and its future is done, yet the
    // picker has not been asked.
    tester.pump(std::chrono::milliseconds(319));
    EXPECT_FALSE(menuStillUp());
    EXPECT_TRUE(menu->isDone());
    EXPECT_TRUE(picker->calls.empty());
    // 319 + 1 = 320 ms, and the picker is asked exactly once, for the source of the tapped item.
    tester.pump(std::chrono::milliseconds(1));
    EXPECT_THAT(picker->calls, ElementsAre(c.source));
    if (c.picks) {
      tester.pumpAndSettle();
      const auto sheet = find::byType<SheetContentEditionImageCropBottomSheet>();
      ASSERT_TRUE(tester.any(sheet));
      // The crop sheet is shared with other flows through its confirm label; here it must carry
      // the one for inserting.
      EXPECT_EQ(tester.widget<SheetContentEditionImageCropBottomSheet>(sheet).confirmLabelKey(),
                "sheet_content_edition_image_crop_insert");
      tester.tap(find::byType<SheetContentEditionCraftBottomSheetCloseButton>());
    }
    tester.pumpAndSettle();
    // No picture, or the crop closed: the editor gets its focus back, nothing is imported.
    EXPECT_THAT(log, ElementsAre("flowStarted (menu up)", "cancelled"));
  }
  std::filesystem::remove_all(dir);
}

// Pictures are written to the app's own temporary folder, made when missing;
// without one (a test, a host without data folder) to the system's.
TEST(AppTemporaryDirectoryTest, TheProvidedFolderIsMadeElseTheSystemsIsUsed) {
  // Neither this folder nor the "tmp" inside it exists yet, so finding a directory at the end
  // shows that the missing parent was made too.
  const auto root = std::filesystem::temp_directory_path() / ("quorvel-app-tmp-" + tk::uuidV4());
  const auto dir = root / "tmp";
  // Both paths are filled during a build, since the lookup needs a context.
  std::filesystem::path provided;
  std::filesystem::path fallback;
  tk::testing::WidgetTester tester;
  tester.pumpWidget(tk::ProviderScope(
      {tk::Provide<AppTemporaryDirectory>::value(std::make_shared<AppTemporaryDirectory>(AppTemporaryDirectory{dir}))},
      tk::Builder([&](tk::BuildContext& c) {
        provided = AppTemporaryDirectory::of(c);
        return tk::WidgetPtr(tk::SizedBox({}));
      })));
  EXPECT_EQ(provided, dir);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  // The same tester now gets a tree with no provider above the builder, so the lookup has to fall
  // back.
  tester.pumpWidget(tk::Builder([&](tk::BuildContext& c) {
    fallback = AppTemporaryDirectory::of(c);
    return tk::WidgetPtr(tk::SizedBox({}));
  }));
  EXPECT_EQ(fallback, std::filesystem::temp_directory_path());
  std::filesystem::remove_all(root);
}

// Adds a theme mode to the fixture above. The parameter comes through WithParamInterface because
// the base is already a Test, and TestWithParam would bring in a second one.
class InsertBottomSheetThemeTest : public InsertBottomSheetTest,
                                   public ::testing::WithParamInterface<tk::ThemeMode> {};

TEST_P(InsertBottomSheetThemeTest, ThePicturesFollowTheTheme) {
  open({390, 844}, GetParam());
  // The paths of the image widgets in the tree, gathered with repeats so that they can be counted.
  std::vector<std::string> assets;
  for (auto* element : tester.findAll(find::byType<tk::Image>())) {
    assets.push_back(static_cast<const tk::Image&>(element->widget()).source().path);
  }
  const bool dark = GetParam() == tk::ThemeMode::dark;
  // Pairs of a light picture and its dark twin. In either mode one side must be present and the
  // other absent.
  const std::vector<std::pair<std::string, std::string>> twins = {
      {CustomImages::sheetContentInsertSeparatorGhostText(), CustomImages::sheetContentInsertSeparatorGhostTextDark()},
      {CustomImages::sheetContentInsertSeparatorDash(), CustomImages::sheetContentInsertSeparatorDashDark()},
      {CustomImages::sheetContentInsertQuote(), CustomImages::sheetContentInsertQuoteDark()},
      {CustomImages::sheetContentInsertTable(), CustomImages::sheetContentInsertTableDark()},
      {CustomImages::sheetContentInsertBlockquote(), CustomImages::sheetContentInsertBlockquoteDark()},
  };
  for (const auto& [light, darkTwin] : twins) {
    SCOPED_TRACE(light);
    // A picture may be drawn several times, so one or more is enough here. The twin's count must
    // be exactly 0, which catches an item that mixes the two themes.
    EXPECT_EQ(std::count(assets.begin(), assets.end(), dark ? darkTwin : light) > 0, true);
    EXPECT_EQ(std::count(assets.begin(), assets.end(), dark ? light : darkTwin), 0);
  }
  // The gallery and camera pictures have no twin.
  EXPECT_EQ(std::count(assets.begin(), assets.end(), CustomImages::sheetContentInsertCamera()), 1);
}

// Runs the themed test once for each mode and puts the mode in the test's name.
INSTANTIATE_TEST_SUITE_P(Themes, InsertBottomSheetThemeTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::insert_bottom_sheet_test
