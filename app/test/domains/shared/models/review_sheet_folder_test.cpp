/*
 * Checks folders of review sheets: reading and writing a row, finding the icon and colour, picking
 * out the sheets of a folder and working out the acquired percentage. A folder does not hold its
 * sheets; sheetsInFolder filters a list given by the caller, and the result is then handed to
 * progressionInPercent. Colour and icon are kept as the stored names and resolved on request, so
 * an unknown colour name is not a read error. The last test guards relations between the entries
 * of the colour table.
 */
#include "app/lib/domains/shared/models/review_sheet_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/lib/domains/shared/contracts/json_read_error.hpp"
#include "app/lib/domains/shared/models/review_sheet.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "app/test/support/sheet_rows.hpp"
#include "toolkit/async/event_loop.hpp"

namespace quorvel {
namespace {

using ::testing::IsEmpty;

// The keys stand in the order toJson writes them, and the time has microseconds and an offset.
// Both matter because the round trip compares dumped text: a reformatted date or a reordered key
// would fail it.
const Json kRow = Json::parse(
    R"({"id": 3, "created_at": "2025-02-01T09:00:00.987654+00:00", "name": "Maths", "color": "evian", "icon_name": "hourglass"})");

TEST(ReviewSheetFolder, ARowRoundTripsUnchanged) {
  testing::AnalyticsTestScope analytics;
  auto folder = ReviewSheetFolder::fromJson(kRow);
  EXPECT_EQ(folder.toJson().dump(), kRow.dump());
  EXPECT_EQ(folder.colorInfo(), FolderColor::evian);
  EXPECT_EQ(folder.icon(), "lib/domains/shared/assets/images/icons/history.svg");
  EXPECT_THAT(analytics.errors(), IsEmpty());
}

TEST(ReviewSheetFolder, ABrokenKeyFailsWithoutAReport) {
  testing::AnalyticsTestScope analytics;
  // Each key is tried twice, first missing and then holding an array, so neither absence nor a
  // wrong type may fall back to a default.
  for (const char* key : {"id", "created_at", "name", "color", "icon_name"}) {
    Json row = kRow;
    row.erase(key);
    EXPECT_THROW(ReviewSheetFolder::fromJson(row), JsonReadError) << key;
    row[key] = Json::array();
    EXPECT_THROW(ReviewSheetFolder::fromJson(row), JsonReadError) << key;
  }
  EXPECT_THAT(analytics.errors(), IsEmpty());
  Json unknownColor = kRow;
  unknownColor["color"] = "teal";
  // The read succeeds and keeps the name; only the lookup in the colour table comes back empty.
  EXPECT_FALSE(ReviewSheetFolder::fromJson(unknownColor).colorInfo().has_value());
}

TEST(ReviewSheetFolder, IconAliases) {
  for (auto [name, file] :
       {std::pair{"hourglass", "history"}, std::pair{"historical", "history"}, std::pair{"calculator", "mathematics"},
        std::pair{"mathematics", "mathematics"}, std::pair{"book", "book"}}) {
    // Two names may share one file: "hourglass" and "historical" both lead to history.svg.
    ReviewSheetFolder folder(1, "", "", "mimosa", name);
    EXPECT_EQ(folder.icon(), std::string("lib/domains/shared/assets/images/icons/") + file + ".svg");
  }
}

TEST(ReviewSheetFolder, SheetsAndAcquiredPercentage) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  testing::AnalyticsTestScope analytics;
  // Builds a sheet whose first quiz item is learned (2) or not started (0), which is what makes
  // the sheet count as acquired in this test.
  auto sheetIn = [](std::int64_t folderId, std::int64_t id, bool acquired) {
    Json row = testing::sheetRow();
    row["id"] = id;
    row["folder_id"] = folderId;
    row["quizzes"][0]["items"][0]["learning_status"] = acquired ? 2 : 0;
    return ReviewSheet::fromJson(row);
  };
  std::vector<ReviewSheet> sheets{sheetIn(3, 1, true), sheetIn(4, 2, true), sheetIn(3, 3, false), sheetIn(3, 4, true)};
  ReviewSheetFolder folder = ReviewSheetFolder::fromJson(kRow);
  // The sheet of folder 4 is left out and the others keep their order from the input.
  auto mine = folder.sheetsInFolder(sheets);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[0].id(), 1);
  EXPECT_EQ(mine[1].id(), 3);
  EXPECT_EQ(mine[2].id(), 4);
  // Two of three sheets are acquired: 66.7 percent rounds to 67.
  EXPECT_EQ(folder.progressionInPercent(mine), 67);
  // An empty folder gives 0, with no division by a count of zero.
  EXPECT_EQ(folder.progressionInPercent({}), 0);
  std::vector<ReviewSheet> eight(7, sheetIn(3, 9, false));
  eight.push_back(sheetIn(3, 10, true));
  // One of eight is 12.5 percent and must give 13, so halves round up; truncation would give 12.
  EXPECT_EQ(folder.progressionInPercent(eight), 13);
  EXPECT_EQ(folder.progressionInPercent({sheetIn(3, 1, true), sheetIn(3, 2, false), sheetIn(3, 3, false)}), 33);
}

TEST(FolderColor, VisualTable) {
  EXPECT_EQ(basicGradient(FolderColor::lavanda), (FolderGradient{0xFFCBB4FF, 0xFFC1A6FF}));
  EXPECT_EQ(largeGradient(FolderColor::mandarin), (FolderGradient{0xFFFFC092, 0xFFFFA360}));
  EXPECT_EQ(strongHighlightBackground(FolderColor::cucumber), 0x3D7BE894u);
  EXPECT_EQ(bkgImgDark(FolderColor::pinky), "lib/domains/shared/assets/images/folder_bkg/pinky/pinky_dark.webp");
  for (auto color : enumValues<FolderColor>()) {
    EXPECT_EQ(basicGradient(color).bottom, largeGradient(color).bottom);
    // The mask drops the top byte, the opacity, and compares the colour alone. For cucumber,
    // 0x3D7BE894 becomes 0x7BE894, which must equal the bottom of the large gradient. A colour
    // changed in one place only fails here.
    EXPECT_EQ(strongHighlightBackground(color) & 0xFFFFFFu, largeGradient(color).bottom & 0xFFFFFFu);
  }
}

}  // namespace
}  // namespace quorvel
