// The sheet screen's load sequence, its realtime follow-up and the generation
// status sheet, over the real sheets and realtime managers.
#include <set>
#include <stdexcept>

#include "app/lib/domains/shared/enums/review_sheet_status_part.hpp"
#include "app/lib/domains/shared/models/pending_sheet_creation.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "toolkit/ui/app_lifecycle.hpp"

namespace quorvel::sheet_view_load_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using CS = CreationStatus;
using Part = ReviewSheetStatusPart;
using Answer = platform::testing::FakeHttpClient::Answer;
using namespace std::chrono_literals;

// Preferences that fail to save a whole number, as a full disk would: the
// creation count written after the row insert throws.
class FailingPreferences final : public tk::PreferencesStore {
 public:
  std::optional<bool> getBool(std::string_view k) const override { return _store.getBool(k); }
  std::optional<std::int64_t> getInt(std::string_view k) const override { return _store.getInt(k); }
  std::optional<double> getDouble(std::string_view k) const override { return _store.getDouble(k); }
  std::optional<std::string> getString(std::string_view k) const override { return _store.getString(k); }
  std::optional<std::vector<std::string>> getStringList(std::string_view k) const override {
    return _store.getStringList(k);
  }
  bool setBool(std::string_view k, bool v) override { return _store.setBool(k, v); }
  // The one write that fails. Nothing is stored, and all other calls go to the real in-memory
  // store, so a test's failure can come from no other preference.
  bool setInt(std::string_view, std::int64_t) override { throw std::runtime_error("disk full"); }
  bool setDouble(std::string_view k, double v) override { return _store.setDouble(k, v); }
  bool setString(std::string_view k, std::string_view v) override { return _store.setString(k, v); }
  bool setStringList(std::string_view k, const std::vector<std::string>& v) override {
    return _store.setStringList(k, v);
  }
  bool remove(std::string_view k) override { return _store.remove(k); }
  bool containsKey(std::string_view k) const override { return _store.containsKey(k); }
  std::vector<std::string> keys() const override { return _store.keys(); }
  bool clear() override { return _store.clear(); }

 private:
  tk::InMemoryPreferencesStore _store;
};

// Adds a scheduled creation and two views of the logs: how often the sheets were read, and which
// columns were updated.
class SheetViewLoadTest : public testing::SheetViewFixture {
 protected:
  // The id in the server's answer. Finding it selected shows that the placeholder has been
  // replaced by the created row.
  static constexpr std::int64_t kCreatedId = 99;

  // To be called before openScreen, so the screen finds the creation pending when it loads. The
  // folder request is marked as well, which is what later makes the folder prompt appear.
  void scheduleCreation() {
    sheets->markAssignFolderAfterCreation(true);
    sheets->scheduleSheetCreation(PendingSheetCreation::ai({.folderId = 7}, "Les volcans"), "Sans titre");
  }
  // Content and metadata are both in progress, so the created sheet still has something to follow
  // in real time.
  static Json createdRow() { return sheetWith(kCreatedId, 3, "", CS::inProgress, CS::inProgress).toJson(); }
  // Counts GET requests only, so the insert of a new row, which goes to the server as another
  // method, is left out.
  std::size_t sheetReads() const {
    std::size_t reads = 0;
    for (const auto& request : http->requests()) {
      if (request.method == "GET" && request.url.find("review_sheets") != std::string::npos) ++reads;
    }
    return reads;
  }
  // Flattens the updates in call order, one entry per column, so an unexpected extra write shows
  // up in the list wherever it was made.
  std::vector<std::string> writtenColumns() const {
    std::vector<std::string> columns;
    for (const auto& call : writes->calls) columns.insert(columns.end(), call.columns.begin(), call.columns.end());
    return columns;
  }
};

// Stops the load sequence at each stage by holding back first the server's answer and then the
// clock, so the order of the steps is checked and not just the end state.
TEST_F(SheetViewLoadTest, APendingCreationIsCompletedFollowedFinalizedAndPromptsTheFolderAfter1500Ms) {
  scheduleCreation();
  // Leaves the next request, the insert, without an answer until respond is called, which keeps
  // the screen on the placeholder for the checks below.
  http->deferNext();
  openScreen();
  // The status sheet opens over the placeholder while the row is inserted;
  // the placeholder gets no last-opened time, no refresh and no realtime.
  EXPECT_TRUE(statusSheetShown());
  EXPECT_THAT(writes->calls, IsEmpty());
  EXPECT_EQ(sheetReads(), 0U);
  EXPECT_THAT(streamOpenings, IsEmpty());

  http->pendingExchange()->respond(Answer::json(201, nlohmann::json(Json::array({createdRow()}))));
  tester.idle();
  tester.pump();
  EXPECT_EQ(sheets->selectedSheetId(), kCreatedId);
  EXPECT_FALSE(sheets->pendingSheetCreation());
  // A sheet just created is followed for its training too, although that part has not started; a
  // sheet opened while it generates is followed for metadata and content only.
  EXPECT_EQ(realtime->watchedParts(kCreatedId), (std::set<Part>{Part::metadata, Part::content, Part::training}));

  // The rest of the sequence waits for the folder prompt, 1500 ms later.
  tester.pump(1499ms);
  // The steps of 1499 ms and 1 ms pin the delay from both sides: a prompt shown early fails here,
  // a late one fails after the next pump.
  EXPECT_THAT(prompts->folderPromptSheets, IsEmpty());
  EXPECT_THAT(writes->calls, IsEmpty());
  tester.pump(1ms);
  EXPECT_THAT(prompts->folderPromptSheets, ElementsAre(kCreatedId));
  tester.idle();
  // A single column in total: the created row was stamped after the prompt and the placeholder was
  // never stamped.
  EXPECT_THAT(writtenColumns(), ElementsAre("last_opened_at"));
  // The request was consumed: the prompt showed once.
  EXPECT_EQ(prompts->folderPromptSheets.size(), 1U);
}

// The two ways a creation can fail: the server refuses the insert, or the insert succeeds and the
// work after it throws.
struct CreationFailure {
  const char* name;
  bool throws;
};

class SheetViewCreationFailureTest : public SheetViewLoadTest, public ::testing::WithParamInterface<CreationFailure> {
 protected:
  // SetUp calls this, and the test parameter is already available there, so each case gets its
  // manager before the screen or the realtime manager can refer to one.
  std::shared_ptr<ReviewSheetsManager> makeSheets() override {
    if (!GetParam().throws) return makeManager();
    // The fixture's own fakes are passed on, so the test can still read the writes and the
    // banners; the preferences are the ones that throw.
    return ReviewSheetsManager::create({.client = client(),
                                        .updateReviewSheet = std::make_shared<UpdateReviewSheet>(writes),
                                        .launchSheetsReminders = reminders,
                                        .appManager = appLanguage,
                                        .cache = cache,
                                        .preferences = std::make_shared<FailingPreferences>(),
                                        .navigator = navigator,
                                        .banners = banners});
  }
};

// Both failures must end alike: nothing pending, one banner, the status sheet closed and the user
// back on the list.
TEST_P(SheetViewCreationFailureTest, CancelsShowsTheErrorBannerAndLeavesWithTheStatusSheet) {
  scheduleCreation();
  if (GetParam().throws) {
    // The insert has to succeed here, so that the exception comes from saving the creation count
    // after it.
    http->enqueue(Answer::json(201, nlohmann::json(Json::array({createdRow()}))));
  } else {
    http->enqueue(Answer::json(500, nlohmann::json{{"message", "insert failed"}}));
  }
  openScreen();
  tester.idle();
  // Runs frames until nothing is left to animate, so that the status sheet and the screen have
  // really gone before the tree is searched.
  tester.pumpAndSettle();

  EXPECT_FALSE(sheets->pendingSheetCreation());
  EXPECT_THAT(bannerTexts(), ElementsAre("Erreur lors de la création... Réessaye ou contacte-nous !"));
  EXPECT_FALSE(statusSheetShown());
  EXPECT_EQ(router->location(), "/sheets");
  EXPECT_THAT(tk::find::byType<SheetView>(), tk::testing::findsNothing());
  EXPECT_THAT(writes->calls, IsEmpty());
  // scheduleCreation did ask for the folder prompt, so this shows that a failed creation does not
  // go on to it.
  EXPECT_THAT(prompts->folderPromptSheets, IsEmpty());
}

// The names become part of the test names, where GoogleTest wants unique ones without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Outcomes, SheetViewCreationFailureTest,
                         ::testing::Values(CreationFailure{"noSheet", false}, CreationFailure{"throws", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetViewLoadTest, AnOpenedSheetIsRefreshedStampedAndFollowedWhileItGenerates) {
  const auto generating = sheetWith(42, 3, "", CS::inProgress, CS::done);
  hold({generating});
  // Every read returns the same unfinished row, so the refresh cannot end the generation while the
  // test looks at it. Other methods are left to the client's usual handling.
  http->setHandler([&](const platform::HttpRequest& request) -> std::optional<Answer> {
    if (request.method != "GET") return std::nullopt;
    return Answer::json(200, nlohmann::json(Json::array({generating.toJson()})));
  });
  openScreen();
  tester.idle();
  EXPECT_EQ(sheetReads(), 1U);
  ASSERT_EQ(writes->calls.size(), 1U);
  EXPECT_THAT(writes->calls[0].columns, ElementsAre("last_opened_at"));
  // Stamping the opening time leaves updatedAt as it was, so merely opening a sheet does not count
  // as an edit.
  EXPECT_EQ(writes->calls[0].sheet.updatedAt(), generating.updatedAt());
  EXPECT_EQ(realtime->watchedParts(42), (std::set<Part>{Part::metadata, Part::content}));
}

TEST_F(SheetViewLoadTest, AResumeRefreshesOnlyWhileOnline) {
  hold({sheetWith(42, 3, "# Fiche")});
  openScreen();
  tester.idle();
  const auto afterOpening = sheetReads();
  // Offline comes first, so the online pass also shows that the same mounted screen refreshes
  // again once the connection is back.
  for (const bool offline : {true, false}) {
    SCOPED_TRACE(offline ? "offline" : "online");
    connectivity->offline = offline;
    const auto before = sheetReads();
    tester.binding().handleAppLifecycleStateChanged(tk::AppLifecycleState::paused);
    tester.binding().handleAppLifecycleStateChanged(tk::AppLifecycleState::resumed);
    tester.idle();
    // The log keeps growing over both passes, so the difference is compared and not the total.
    EXPECT_EQ(sheetReads() - before, offline ? 0U : 1U);
  }
  // Opening did read the sheets, so the zero in the offline pass is not that of a screen that
  // never reads.
  EXPECT_GE(afterOpening, 1U);
}

// Realtime ------------------------------------------------------------------

class SheetViewRealtimeTest : public testing::SheetViewFixture {};

// Holds two generating sheets and one from scratch, then moves the selection through them.
// streamOpenings carries the whole history, so each check also proves that nothing was opened in
// between.
TEST_F(SheetViewRealtimeTest, FollowsOneGeneratingSheetAndStopsForDoneOrFromScratch) {
  const auto generating = sheetWith(42, 3, "", CS::inProgress, CS::done);
  const auto other = sheetWith(43, 3, "", CS::inProgress, CS::inProgress);
  hold({generating, other, sheetWith(44, 2, "", CS::notStarted, CS::notStarted)});
  openScreen();
  tester.idle();
  ASSERT_TRUE(realtime->isListening(42));

  // Another notification for the same sheet subscribes nothing new.
  sheets->requestStatusSheetOnReturn(0);
  tester.idle();
  EXPECT_THAT(streamOpenings, ElementsAre(42));

  // A new selection switches the subscription.
  sheets->selectSheet(43);
  tester.idle();
  // Sheet 42 is still generating when it is dropped: the screen follows the selected sheet, not
  // every unfinished one.
  EXPECT_FALSE(realtime->isListening(42));
  EXPECT_TRUE(realtime->isListening(43));
  EXPECT_THAT(streamOpenings, ElementsAre(42, 43));

  // Done, then from scratch: nothing followed.
  pushFrame(sheetWith(43, 3, "# Fiche", CS::done, CS::done));
  // Training and memo cards are still not started in this frame, so content and metadata being
  // done is enough to stop following.
  EXPECT_FALSE(realtime->isListening(43));
  sheets->selectSheet(44);
  tester.idle();
  EXPECT_THAT(streamOpenings, ElementsAre(42, 43));
}

// Status sheet ---------------------------------------------------------------

class SheetViewStatusSheetTest : public testing::SheetViewFixture {
 protected:
  // The status sheet sits on the root navigator, above the router's pages, so popping there closes
  // it and leaves the screen mounted; router->pop() is what leaves the screen.
  void closeStatusSheet() {
    router->rootNavigator()->pop();
    tester.pumpAndSettle();
  }
};

TEST_F(SheetViewStatusSheetTest, OpensAfterAZeroDelayAndReopensOnANotificationOnlyWhileOnTop) {
  hold({sheetWith(42, 3, "", CS::inProgress, CS::done)});
  openScreen();
  EXPECT_TRUE(statusSheetShown());
  closeStatusSheet();
  // Stops the test if the first sheet is still up, since the reopening below could not be told
  // from it.
  ASSERT_FALSE(statusSheetShown());

  // The next notification of a still generating sheet opens it again.
  sheets->requestStatusSheetOnReturn(0);
  EXPECT_FALSE(statusSheetShown());  // deferred to the next turn
  tester.pump();
  EXPECT_TRUE(statusSheetShown());
  closeStatusSheet();

  // Not while another route covers the screen.
  router->push("/other").ignore();
  // Lets the covering page finish its transition, so the screen is no longer on top when the
  // notification arrives.
  tester.pumpAndSettle();
  sheets->requestStatusSheetOnReturn(0);
  tester.pumpAndSettle();
  EXPECT_FALSE(statusSheetShown());
}

// Ends the generation while the status sheet is open, then closes the sheet. The prompt may come
// only after the closing, and only if the generation succeeded.
TEST_F(SheetViewStatusSheetTest, TheReviewPromptWaitsForTheClosedSheetAndOnlyFollowsADoneGeneration) {
  struct Case {
    const char* name;
    CS content;
    CS metadata;
    int prompts;
  };
  for (const auto& c : {Case{"done", CS::done, CS::done, 1}, Case{"failed", CS::failed, CS::done, 0}}) {
    SCOPED_TRACE(c.name);
    // Both cases run in one fixture, so the count left by the first is cleared before the second.
    prompts->reviewPrompts = 0;
    // Loads sheet 42 again as unfinished, which undoes the end state that the previous case left
    // in the manager.
    hold({sheetWith(42, 3, "", CS::inProgress, CS::done)});
    openScreen();
    tester.idle();
    ASSERT_TRUE(statusSheetShown());
    pushFrame(sheetWith(42, 3, "# Fiche", c.content, c.metadata));
    EXPECT_EQ(prompts->reviewPrompts, 0);
    closeStatusSheet();
    EXPECT_EQ(prompts->reviewPrompts, c.prompts);
    // Leaves the screen, so that the next case opens it anew from "/sheets" and runs the whole
    // load again.
    router->pop();
    tester.pumpAndSettle();
  }
}

TEST_F(SheetViewStatusSheetTest, NeverOpensForADoneOrFromScratchSheet) {
  // The two kinds of sheet with nothing being generated: one finished, and one written by hand
  // whose parts never started.
  for (const auto& sheet : {sheetWith(42, 3, "# Fiche"), sheetWith(44, 2, "", CS::notStarted, CS::notStarted)}) {
    hold({sheet});
    openScreen();
    // Goes well past the zero delay after which the status sheet would open, so its absence is not
    // just a matter of timing.
    tester.pumpAndSettle();
    EXPECT_FALSE(statusSheetShown()) << sheet.id();
    router->pop();
    tester.pumpAndSettle();
  }
}

}  // namespace quorvel::sheet_view_load_test
