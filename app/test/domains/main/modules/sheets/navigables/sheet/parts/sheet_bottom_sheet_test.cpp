// The options sheet and its folder picker over the real managers, a scripted
// backend answering by address and scripted row writes.
#include <gtest/gtest.h>

#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_action_card.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_folder_picker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_bottom_sheet/sheet_bottom_sheet_folder_picker_row.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_header.hpp"
#include "app/lib/domains/shared/ui/components/containers/classic_dialog.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/parts/sheet_parts_fixture.hpp"
#include "app/test/support/profile_backend_fixture.hpp"
#include "app/test/support/sheet_view_neighbours.hpp"

namespace quorvel::sheet_bottom_sheet_test {
namespace {

namespace find = tk::find;
using testing::ShownBanner;

// The backend handler is installed once in SetUp but reads `deleteStatus` and `profile` at the
// time of each request, so a test steers the next answer by changing those members. `open` brings
// up the options sheet, `tapText` acts on it, and the counters and the recorded sharer tell which
// callback ran.
class SheetBottomSheetTest : public testing::SheetPartsFixture {
 protected:
  std::shared_ptr<testing::RecordingUrlSharer> sharer = std::make_shared<testing::RecordingUrlSharer>();
  tk::BuildContext* screenContext = nullptr;
  int closed = 0;
  int pdfOpened = 0;
  int deleteStatus = 204;
  // While this is empty the handler leaves profile requests unanswered by returning nullopt, which
  // is how a user without a profile is played.
  std::optional<nlohmann::json> profile;

  void SetUp() override {
    SheetPartsFixture::SetUp();
    // Only the sheet PATCH and the profile read are answered here, and nullopt is returned for the
    // rest. A folder move is followed through `writes`, not through this handler.
    http->setHandler([this](const platform::HttpRequest& request) -> std::optional<Answer> {
      if (request.url.find("/rest/v1/review_sheets") != std::string::npos && request.method == "PATCH") {
        // The app's deletion arrives as a PATCH, so this status decides its outcome: 204 gives an
        // empty success, while 500 gives a JSON body with a message.
        return deleteStatus < 300 ? Answer::empty(deleteStatus) : Answer::json(deleteStatus, {{"message", "refused"}});
      }
      if (request.url.find("/rest/v1/user_profiles") != std::string::npos && profile) {
        return Answer::json(200, nlohmann::json::array({*profile}));
      }
      return std::nullopt;
    });
  }

  // Opens the options sheet of the held sheet from a screen that provides the sharer.
  void open(const ReviewSheet& sheet) {
    // The Builder sits below the ProviderScope so that the context it hands out can look up the
    // sharer. `show` pumps before it returns, so `screenContext` is set by the time the sheet is
    // opened from it.
    show(tk::ProviderScope({tk::Provide<UrlSharer>::value(sharer)}, tk::Builder([this](tk::BuildContext& context) {
                             screenContext = &context;
                             return tk::WidgetPtr(tk::SizedBox({}));
                           })));
    // The returned future is ignored because the test goes on while the sheet is still open. The
    // two callbacks only count, so a test can tell a closing of the screen behind from a closing
    // of the options sheet itself.
    SheetBottomSheet::show(*screenContext,
                           {.sheet = sheet, .onClose = [this] { ++closed; }, .onOpenPdf = [this] { ++pdfOpened; }})
        .ignore();
    tester.pumpAndSettle();
  }
  bool optionsShown() { return tester.any(find::byType<SheetBottomSheet>()); }
  void tapText(const std::string& text) {
    tester.tap(find::byText(text));
    tester.pumpAndSettle();
  }
  // The change is made on the JSON row before parsing, so odd values such as a null content or an
  // unreadable date go through `fromJson` as a backend row would.
  ReviewSheet sheetWith(const std::function<void(Json&)>& change) {
    auto r = row(42);
    change(r);
    return ReviewSheet::fromJson(r);
  }
};

// Empty text and null must be treated alike. With "## Chapitre 1" both content entries and two
// action cards are there; with "" or null the entries are gone and one card is left, while the
// title stays editable.
TEST_F(SheetBottomSheetTest, AnEmptySheetOffersNeitherExportNorContentEdition) {
  const struct {
    const char* name;
    Json content;
    bool offered;
  } cases[] = {{"content", "## Chapitre 1", true}, {"empty", "", false}, {"null", nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(sheetWith([&](Json& r) { r["content"] = c.content; }));
    EXPECT_EQ(tester.any(find::byText("sheet_bottom_sheet_export_sheet")), c.offered);
    EXPECT_EQ(tester.any(find::byText("sheet_bottom_sheet_edit_content")), c.offered);
    EXPECT_EQ(tester.count(find::byType<SheetBottomSheetActionCard>()), c.offered ? 2U : 1U);
    EXPECT_TRUE(tester.any(find::byText("sheet_bottom_sheet_edit_title")));
    // Closes the options sheet, so the next case starts with a single one and the card count isn't
    // mixed with the previous case.
    tester.pageBack();
    tester.pumpAndSettle();
  }
}

// Covers the four actions that leave the options sheet without touching the backend row. In each
// case the sheet has to be gone once the tap has settled, whether the action shares a link, calls
// back or pushes a screen.
TEST_F(SheetBottomSheetTest, EachActionClosesTheSheetFirst) {
  const auto sheet = sheetWith([](Json&) {});
  open(sheet);
  tapText("sheet_bottom_sheet_send_to_friend");
  EXPECT_FALSE(optionsShown());
  EXPECT_EQ(sharer->urls, (std::vector<std::string>{SheetHeader::shareLink(42)}));

  open(sheet);
  tapText("sheet_bottom_sheet_export_sheet");
  EXPECT_FALSE(optionsShown());
  EXPECT_EQ(pdfOpened, 1);

  // Both editions are pushed on the router, whose builders record them in `pushed`. Going back
  // after each one returns to the home view that `open` needs for the next round.
  for (const char* row : {"sheet_bottom_sheet_edit_title", "sheet_bottom_sheet_edit_content"}) {
    open(sheet);
    tapText(row);
    EXPECT_FALSE(optionsShown());
    tester.pageBack();
    tester.pumpAndSettle();
  }
  // The size is asserted before the indexing below, since reading `pushed[1]` from a shorter
  // vector would be undefined.
  ASSERT_EQ(pushed.size(), 2U);
  EXPECT_EQ(pushed[0].path, SheetBottomSheet::kTitleEditionLocation);
  EXPECT_EQ(pushed[1].path, SheetBottomSheet::kContentEditionLocation);
  // None of these actions runs `onClose`; a successful deletion does, as the deletion test shows.
  EXPECT_EQ(closed, 0);
}

// The date and the author are independent parts of the line. "2024-03-04" and the same day with a
// time both give "Lundi 4 mars", without a year. "  Inès " is trimmed to "Inès", a name made of a
// space and a no-break space counts as blank and drops the author, and an unreadable date still
// leaves the author shown.
TEST_F(SheetBottomSheetTest, TheAboutLineGivesTheDayAndTheTrimmedFirstName) {
  const struct {
    const char* name;
    const char* createdAt;
    std::optional<std::string> firstName;
    const char* date;
    std::optional<std::string> author;
  } cases[] = {
      {"a named author", "2024-03-04T10:00:00Z", "  Inès ", "Lundi 4 mars", "Créée par Inès"},
      {"a blank first name", "2024-03-04", " \u00A0", "Lundi 4 mars", std::nullopt},
      {"no profile", "2024-03-04", std::nullopt, "Lundi 4 mars", std::nullopt},
      {"a creation time without a date", "hier", "Inès", "Invalid date", "Créée par Inès"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's row, so a case without a first name really has no profile to
    // answer with.
    profile.reset();
    if (c.firstName) {
      profile = testing::profileRow(testing::kUserId);
      (*profile)["first_name"] = *c.firstName;
    }
    // The profile is fetched before the sheet opens because the author's name comes from the user
    // manager. `idle` runs the loop, and the assertion stops the test if the fetch is still
    // pending.
    auto fetched = users->fetchUserProfile();
    tester.idle();
    ASSERT_TRUE(fetched.isDone());
    open(sheetWith([&](Json& r) { r["created_at"] = c.createdAt; }));
    EXPECT_TRUE(tester.any(find::byText(c.date)));
    // The searched words come from the fixture's French translation of the created-by key, so they
    // match whatever name is filled in.
    EXPECT_EQ(tester.any(find::byTextContaining("Créée par")), c.author.has_value());
    if (c.author) EXPECT_TRUE(tester.any(find::byText(*c.author)));
    tester.pageBack();
    tester.pumpAndSettle();
  }
}

// Adds a loaded sheet to the options tests, since a move changes the sheet held by the manager and
// not just the copy given to the widget.
class SheetFolderMoveTest : public SheetBottomSheetTest {
 protected:
  void SetUp() override {
    SheetBottomSheetTest::SetUp();
    loadSheets({row(42)});  // in folder 7
  }
  // Takes the names from the row widgets in the order `findAll` gives them, so a comparison checks
  // both which folders are offered and their order.
  std::vector<std::string> pickerNames() {
    std::vector<std::string> names;
    for (auto* row : tester.findAll(find::byType<SheetBottomSheetFolderPickerRow>())) {
      names.push_back(static_cast<const SheetBottomSheetFolderPickerRow&>(row->widget()).folder().name());
    }
    return names;
  }
};

// Folder 7 is the sheet's own, so nothing is left to choose. The options sheet closes all the
// same, and an information banner takes the place of the picker.
TEST_F(SheetFolderMoveTest, WithoutAnotherFolderAnInformationBannerAndNoPicker) {
  loadFolders({testing::folderRow(7, "Histoire")});
  open(held());
  tapText("sheet_bottom_sheet_change_subject");
  EXPECT_FALSE(optionsShown());
  EXPECT_FALSE(tester.any(find::byType<SheetBottomSheetFolderPicker>()));
  EXPECT_EQ(banners(),
            (std::vector<ShownBanner>{{"sheet_bottom_sheet_change_subject_no_other_folder", BannerType::info}}));
  EXPECT_TRUE(writes->calls.empty());
  tester.pump(std::chrono::seconds(5));
}

// Of folders 3, 7 and 9 the sheet's own 7 is dropped and the others keep their order, giving
// "Maths" then "Anglais". Going back must leave neither a write nor a banner.
TEST_F(SheetFolderMoveTest, ThePickerLeavesOutTheCurrentFolderAndADismissalWritesNothing) {
  loadFolders({testing::folderRow(3, "Maths"), testing::folderRow(7, "Histoire"), testing::folderRow(9, "Anglais")});
  open(held());
  tapText("sheet_bottom_sheet_change_subject");
  EXPECT_FALSE(optionsShown());
  EXPECT_EQ(pickerNames(), (std::vector<std::string>{"Maths", "Anglais"}));
  tester.pageBack();
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byType<SheetBottomSheetFolderPicker>()));
  EXPECT_TRUE(writes->calls.empty());
  EXPECT_TRUE(banners().empty());
}

// The refused case has to come first: it puts the sheet back in folder 7, so "Maths" is offered
// again. After the accepted one the sheet is in folder 3 and the picker would leave "Maths" out.
TEST_F(SheetFolderMoveTest, AMoveShowsAtOnceAndARefusedOneGoesBackToTheOldFolder) {
  loadFolders({testing::folderRow(3, "Maths"), testing::folderRow(7, "Histoire")});
  const struct {
    bool accepted;
    std::int64_t folderAfter;
    std::optional<std::int64_t> selectedFolder;
    ShownBanner banner;
  } cases[] = {
      {false, 7, std::nullopt, {"sheet_bottom_sheet_change_subject_error", BannerType::error}},
      {true, 3, 3, {"sheet_bottom_sheet_change_subject_success", BannerType::success}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accepted);
    // Without an automatic answer the write stays waiting, which gives the test a moment to look
    // at the sheet between the tap and the backend's verdict.
    writes->autoAnswer.reset();
    open(held());
    tapText("sheet_bottom_sheet_change_subject");
    tapText("Maths");
    ASSERT_EQ(writes->waiting(), 1U);
    EXPECT_EQ(writes->calls.back().columns, (std::vector<std::string>{"folder_id"}));
    EXPECT_EQ(held().folderId(), 3);  // placed while the write runs
    writes->answer(c.accepted);
    tester.pumpAndSettle();
    EXPECT_EQ(held().folderId(), c.folderAfter);
    // The selected folder follows an accepted move only: it is still unset after the refusal and
    // becomes 3 after the success.
    EXPECT_EQ(folders->selectedFolderId(), c.selectedFolder);
    EXPECT_EQ(banners().back(), c.banner);
    tester.pump(std::chrono::seconds(5));
  }
}

// The failure runs first because it must leave both the sheet and the options open. The 204 case
// then deletes the same sheet 42, after which `held()` would have nothing to return.
TEST_F(SheetBottomSheetTest, ADeletionClosesBothOnSuccessAndKeepsTheSheetOnFailure) {
  loadSheets({row(42)});
  const struct {
    int status;
    bool deleted;
    ShownBanner banner;
  } cases[] = {{500, false, {"sheet_bottom_sheet_delete_failure", BannerType::error}},
               {204, true, {"sheet_bottom_sheet_delete_success", BannerType::success}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    deleteStatus = c.status;
    // After the 500 the options sheet is still on screen and is used again; opening another would
    // put two of them on top of each other.
    if (!optionsShown()) open(held());
    tapText("sheet_bottom_sheet_delete_sheet");
    ASSERT_TRUE(tester.any(find::byType<ClassicDialog>()));
    tapText("folder_bottomsheet_delete_button");
    EXPECT_FALSE(tester.any(find::byType<ClassicDialog>()));
    EXPECT_EQ(optionsShown(), !c.deleted);
    // The count runs over both cases: 0 after the failure, then 1 once the deletion has succeeded.
    EXPECT_EQ(closed, c.deleted ? 1 : 0);
    EXPECT_EQ(sheets->sheets().empty(), c.deleted);
    EXPECT_EQ(banners().back(), c.banner);
    tester.pump(std::chrono::seconds(5));
  }
}

// The default `deleteStatus` of 204 would accept a deletion, so the sheet still being held shows
// that cancelling stopped it before any took effect.
TEST_F(SheetBottomSheetTest, ACancelledDeletionDoesNothing) {
  loadSheets({row(42)});
  open(held());
  tapText("sheet_bottom_sheet_delete_sheet");
  tapText("common_cancel");
  EXPECT_TRUE(optionsShown());
  EXPECT_EQ(sheets->sheets().size(), 1U);
  EXPECT_TRUE(banners().empty());
}

}  // namespace
}  // namespace quorvel::sheet_bottom_sheet_test
