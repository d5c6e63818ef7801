// The sheet screen's inline feedback panel and the scroll thresholds of its
// floating buttons, with the podcast playback it stops.
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_navigation_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_scroll_to_top_button.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"

namespace quorvel::sheet_view_feedback_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using CS = CreationStatus;
namespace find = tk::find;
using namespace std::chrono_literals;

// A content long enough to scroll past 400, in `chapters` chapters.
std::string longContent(int chapters) {
  // The introduction stands outside the chapters and is not counted as one. Each chapter adds a
  // title and 30 one-line paragraphs, so longContent(1) can already be scrolled to the 500 that a
  // test below jumps to.
  std::string text = "Introduction\n\n";
  for (int c = 1; c <= chapters; ++c) {
    text += "## Chapitre " + std::to_string(c) + "\n";
    for (int line = 0; line < 30; ++line) text += "Ligne " + std::to_string(line) + " du chapitre.\n\n";
  }
  return text;
}

// Short enough for the panel under it to be on screen.
const std::string kShortContent = "Introduction\n\n## Un\nCourt.\n## Deux\nCourt.\n";

// Adds readers for the panel, the analytics and the scroll position to the screen fixture. The
// tests put their sheets in place with hold() before openScreen() shows them.
class SheetViewFeedbackTest : public testing::SheetViewFixture {
 protected:
  // One id for each logged event, in order and with repeats: a panel shown twice for sheet 42
  // gives 42, 42.
  std::vector<std::int64_t> shownEvents() const {
    std::vector<std::int64_t> ids;
    for (const auto& call : analytics.analytics->calls()) {
      if (call.name == "sheet_feedback_panel_shown") ids.push_back(nlohmann::json(*call.properties)["sheet_id"]);
    }
    return ids;
  }
  bool panelShown() { return tester.any(find::byText("thumbs up")); }
  void tapTab(const std::string& label) {
    tester.tap(find::byText(label));
    tester.pumpAndSettle();
  }
  // Taken from the tree at each call, since a reopened screen may bring another controller. The
  // read tab has to be the one shown.
  tk::ScrollController& scroll() {
    return *tester.widget<tk::SingleChildScrollView>(find::byType<tk::SingleChildScrollView>().first()).options().controller;
  }
};

TEST_F(SheetViewFeedbackTest, ADoneSheetShowsThePanelAtOnceAndLogsItAtEachReturnToTheReadTab) {
  // The short content keeps the panel on screen without scrolling, so it is there, and logged
  // once, as soon as the screen settles.
  hold({sheetWith(42, 3, kShortContent)});
  openScreen();
  tester.pumpAndSettle();
  EXPECT_TRUE(panelShown());
  EXPECT_THAT(shownEvents(), ElementsAre(42));

  tapTab("Cartes");
  EXPECT_FALSE(panelShown());
  tapTab("Fiche");
  EXPECT_TRUE(panelShown());
  EXPECT_THAT(shownEvents(), ElementsAre(42, 42));
  // Scrolling schedules nothing more once the panel is there.
  scroll().jumpTo(50);
  // Long enough for a timer armed by the scroll to fire and log a third event.
  tester.pump(3s);
  EXPECT_THAT(shownEvents(), ElementsAre(42, 42));
}

TEST_F(SheetViewFeedbackTest, NoPanelForAGeneratingOrFromScratchSheet) {
  // The first sheet is still being generated; the second has a long content but 2 where the sheets
  // with a panel have 3. Both go through the same router, so the screen is popped before the next
  // one is opened.
  for (const auto& sheet : {sheetWith(42, 3, "", CS::inProgress, CS::done), sheetWith(44, 2, longContent(2))}) {
    hold({sheet});
    openScreen();
    tester.pumpAndSettle();
    // Scrolling is what can arm the panel's timer, so "no panel" is checked after a scroll and a
    // wait, not just at opening.
    scroll().jumpTo(10);
    tester.pump(3s);
    EXPECT_FALSE(panelShown()) << sheet.id();
    router->pop();
    tester.pumpAndSettle();
  }
  EXPECT_THAT(shownEvents(), IsEmpty());
}

TEST_F(SheetViewFeedbackTest, AThumbsUpIsKeptAndTheSheetThenShowsThePanelInItsThumbsUpState) {
  // An id already stored shows that the new one is appended and the list not replaced.
  viewPrefs->setStringList("sheetsFeedbackThumbsUpIds", {"7"});
  hold({sheetWith(42, 3, kShortContent)});
  openScreen();
  tester.pumpAndSettle();
  tester.tap(find::byText("thumbs up"));
  tester.pumpAndSettle();
  EXPECT_EQ(viewPrefs->getStringList("sheetsFeedbackThumbsUpIds"), (std::vector<std::string>{"7", "42"}));
  // The loop would pass without a single matching event, so the flag makes sure that one was sent.
  bool sent = false;
  for (const auto& call : analytics.analytics->calls()) {
    if (call.name != "sheet_feedback_sent") continue;
    sent = true;
    EXPECT_EQ(nlohmann::json(*call.properties),
              (nlohmann::json{{"satisfaction", "good"}, {"sheet_id", 42}, {"tags", nlohmann::json::array()},
                              {"has_free_text", false}}));
  }
  EXPECT_TRUE(sent);
  // A second tap adds nothing.
  tester.tap(find::byText("thumbs up"));
  tester.pumpAndSettle();
  EXPECT_EQ(viewPrefs->getStringList("sheetsFeedbackThumbsUpIds")->size(), 2U);

  router->pop();
  tester.pumpAndSettle();
  // Counted after the screen has gone, so that a difference can come only from the second opening.
  const auto eventsBefore = shownEvents().size();
  // Emptied so that what is read below was built by the second opening.
  feedbackPanels.clear();
  router->push("/sheets/sheet").ignore();
  tester.pumpAndSettle();
  ASSERT_FALSE(feedbackPanels.empty());
  // The last panel built, in its thumbs up state because 42 is among the stored ids.
  EXPECT_TRUE(feedbackPanels.back());
  scroll().jumpTo(30);
  tester.pump(3s);
  // A panel already answered is not logged again, neither at opening nor after a scroll and a
  // wait.
  EXPECT_EQ(shownEvents().size(), eventsBefore);
}

TEST_F(SheetViewFeedbackTest, ANegativeFeedbackOpensTheFeedbackView) {
  hold({sheetWith(42, 3, kShortContent)});
  openScreen();
  tester.pumpAndSettle();
  tester.tap(find::byText("thumbs down"));
  tester.pumpAndSettle();
  EXPECT_EQ(router->location(), "/sheets/sheet/sheetFeedback");
}

TEST_F(SheetViewFeedbackTest, AChangeOfSheetCancelsThePendingTimer) {
  // Sheet 42 finishes while it is read; the reader scrolls before the next
  // frame, which arms the timer; then another sheet is selected.
  const auto generating = sheetWith(42, 3, longContent(2), CS::inProgress, CS::done);
  // Both sheets are held from the start, so that 43 can be selected while 42 is on screen.
  hold({generating, sheetWith(43, 3, "", CS::inProgress, CS::inProgress)});
  openScreen();
  tester.pumpAndSettle();
  // The same sheet arrives again on its open stream, this time without the generating statuses.
  streams.at(42).back().add(platform::supabase::Rows{nlohmann::json(sheetWith(42, 3, longContent(2)).toJson())});
  tester.idle();
  scroll().jumpTo(5);
  // Selected before a frame is pumped: the timer belongs to 42 and must not log once 43 has taken
  // its place.
  sheets->selectSheet(43);
  // This frame brings in sheet 43; the 3 s after it would let a timer left over from 42 fire.
  tester.pump();
  tester.pump(3s);
  EXPECT_THAT(shownEvents(), IsEmpty());
}

// Thresholds -------------------------------------------------------------------

class SheetViewThresholdsTest : public SheetViewFeedbackTest {
 protected:
  // The buttons stay in the tree while hidden, so their visible flag is read instead of looking
  // for the widget.
  bool chapterButtonVisible() {
    return tester.widget<SheetContentChapterNavigationButton>(find::byType<SheetContentChapterNavigationButton>())
        .visible();
  }
  bool scrollToTopVisible() {
    return tester.widget<SheetScrollToTopButton>(find::byType<SheetScrollToTopButton>()).visible();
  }
};

TEST_F(SheetViewThresholdsTest, TheChapterButtonShowsFrom120WithTwoChaptersAndTheTopButtonFrom400) {
  struct Step {
    double offset;
    bool chapterButton;
    bool topButton;
  };
  hold({sheetWith(42, 3, longContent(2))});
  openScreen();
  tester.pumpAndSettle();
  // Each threshold is tried one pixel before and exactly on it: 119 and 120, 399 and 400, both
  // inclusive. The steps share one screen, and the return to 0 checks that the buttons hide again.
  for (const auto& step : {Step{119, false, false}, Step{120, true, false}, Step{399, true, false},
                           Step{400, true, true}, Step{0, false, false}}) {
    SCOPED_TRACE(step.offset);
    scroll().jumpTo(step.offset);
    tester.pump();
    EXPECT_EQ(chapterButtonVisible(), step.chapterButton);
    EXPECT_EQ(scrollToTopVisible(), step.topButton);
  }
}

TEST_F(SheetViewThresholdsTest, OneChapterNeverShowsTheChapterButtonNorOpensThePicker) {
  hold({sheetWith(42, 3, longContent(1))});
  openScreen();
  tester.pumpAndSettle();
  scroll().jumpTo(500);
  tester.pump();
  EXPECT_FALSE(chapterButtonVisible());
  EXPECT_TRUE(scrollToTopVisible());
  // The hidden button is still in the tree, so a tap is sent to it to prove that the picker stays
  // closed.
  tester.tap(find::byType<SheetContentChapterNavigationButton>());
  tester.pumpAndSettle();
  EXPECT_THAT(find::byText("Chapitres"), tk::testing::findsNothing());
}

TEST_F(SheetViewThresholdsTest, TheTopButtonScrollsBackToTheTop) {
  hold({sheetWith(42, 3, longContent(2))});
  openScreen();
  tester.pumpAndSettle();
  scroll().jumpTo(600);
  tester.pump();
  tester.tap(find::byType<SheetScrollToTopButton>());
  // The way back is animated: after 200 ms it is still under way, and 200 ms later it has reached
  // the top.
  tester.pump(200ms);
  EXPECT_GT(scroll().offset(), 0);
  tester.pump(200ms);
  EXPECT_EQ(scroll().offset(), 0);
  EXPECT_FALSE(scrollToTopVisible());
}

// The counter is never reset, so each way of leaving the podcast must add exactly one: the tab
// change gives 1, the export 2 and the closing of the screen 3.
TEST_F(SheetViewThresholdsTest, ThePodcastStopsWhenLeavingItsTabOnExportAndWhenTheScreenGoes) {
  hold({sheetWith(42, 3, longContent(2))});
  openScreen();
  tester.pumpAndSettle();
  tapTab("Cartes");
  EXPECT_EQ(studyModes->clearedTracks, 0);  // leaving the read tab stops nothing
  tapTab("Podcast");
  EXPECT_THAT(studyModes->podcastSheets, ::testing::Contains(42));
  tapTab("Fiche");
  EXPECT_EQ(studyModes->clearedTracks, 1);

  // Back on the podcast tab, so that the export has a playback to stop.
  tapTab("Podcast");
  openOptionsSheet();
  optionsOpenPdf();
  tester.pumpAndSettle();
  EXPECT_EQ(studyModes->clearedTracks, 2);
  EXPECT_TRUE(tester.any(find::byText("pdf export")));
  // Returns from the export to the sheet screen, which the last part then closes.
  pdf->onBack();
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byText("pdf export")));

  router->pop();
  tester.pumpAndSettle();
  EXPECT_EQ(studyModes->clearedTracks, 3);
}

TEST_F(SheetViewThresholdsTest, TheCoachButtonOpensTheCoachPageOfTheSheet) {
  hold({sheetWith(42, 3, longContent(2))});
  openScreen();
  tester.pumpAndSettle();
  // No profile: the persona Ilke.
  EXPECT_THAT(coach->coaches, ::testing::Each(Coach::ilke));
  tester.tap(find::byText("coach"));
  tester.pumpAndSettle();
  // The location proves the route, the text below that its page was really built.
  EXPECT_EQ(router->location(), "/sheets/sheet/sheetCoach");
  EXPECT_TRUE(tester.any(find::byText("coach view")));
}

}  // namespace quorvel::sheet_view_feedback_test
