// The sheet header: its title's skeleton and one-time typing, the tabs, the
// share link and the options sheet.
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_header.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_header_title.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_toggle.hpp"
#include "app/lib/domains/shared/ui/components/blocks/typewriter_text.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "toolkit/testing/scoped_environment.hpp"
#include "toolkit/ui/widgets/builders.hpp"
#include "toolkit/ui/widgets/implicit_animations.hpp"

namespace quorvel::sheet_header_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using CS = CreationStatus;
namespace find = tk::find;
using namespace std::chrono_literals;

// Drives the header through repeated calls of show, which stand for the rebuilds its screen would
// cause, and records the tabs it reports.
class SheetHeaderTest : public testing::SheetViewFixture {
 protected:
  // Tabs passed to the callback, in the order of the taps, repeated ones included.
  std::vector<SheetTabState> tabs;

  // Shows the header of `sheet` on `tab`; later calls rebuild it as its screen would.
  void show(const ReviewSheet& sheet, SheetTabState tab = SheetTabState::reviewSheet) {
    showPage(SheetHeader(
        sheet, [this](SheetTabState t) { tabs.push_back(t); }, [] {}, tab));
  }
  bool skeleton() { return tester.any(find::byType<SheetHeaderTitleSkeleton>()); }
  bool typing() { return tester.any(find::byType<TypewriterText>()); }
  // The opacity the left corner of the selected tab is heading to.
  double cornerOpacity() {
    // Takes the target rather than the opacity currently painted, so a change can be checked on
    // the frame that sets it, without running the fade.
    return tester
        .widget<tk::AnimatedOpacity>(
            find::ancestor(find::byIcon(CustomImages::iconTabLeftCorner()), find::byType<tk::AnimatedOpacity>()).first())
        .target();
  }
};

TEST_F(SheetHeaderTest, TheSkeletonShowsOnlyWhileTheMetadataOfAGeneratedSheetRuns) {
  struct Case {
    const char* name;
    std::int64_t source;
    CS metadata;
    bool skeleton;
  };
  // The rows share one header, so their order matters: "done" comes after "failed", not right
  // after "generating", because metadata seen to finish on screen would start the typing. Source 2
  // never shows the skeleton, even while its metadata is in progress, and a failed run shows the
  // name too.
  for (const auto& c : {Case{"generating", 3, CS::inProgress, true}, Case{"notStarted", 4, CS::notStarted, true},
                        Case{"fromScratch", 2, CS::inProgress, false}, Case{"failed", 3, CS::failed, false},
                        Case{"done", 3, CS::done, false}}) {
    SCOPED_TRACE(c.name);
    show(sheetWith(42, c.source, "", CS::inProgress, c.metadata));
    EXPECT_EQ(skeleton(), c.skeleton);
    EXPECT_FALSE(typing());
    if (!c.skeleton) EXPECT_TRUE(tester.any(find::byText("La Révolution française")));
  }
}

TEST_F(SheetHeaderTest, TheNameIsTypedOnceWhenTheMetadataEndsOnScreen) {
  // The header must first be seen with running metadata; the change to done in the next call is
  // what starts the typing.
  show(sheetWith(42, 3, "", CS::inProgress, CS::inProgress));
  ASSERT_TRUE(skeleton());
  show(sheetWith(42, 3, "", CS::inProgress, CS::done));
  ASSERT_TRUE(typing());
  EXPECT_EQ(tester.widget<TypewriterText>(find::byType<TypewriterText>()).options().interval, 35ms);
  // "La Révolution française" is 23 characters: typed in 23 ticks, then plain.
  tester.pump(35ms * 24);
  tester.pump();
  EXPECT_FALSE(typing());
  EXPECT_TRUE(tester.any(find::byText("La Révolution française")));
  // A later rebuild, here with the content finished as well, must not type the name a second time.
  show(sheetWith(42, 3, "# Fiche", CS::done, CS::done));
  EXPECT_FALSE(typing());
}

TEST_F(SheetHeaderTest, ATabTapCallsBackEveryTimeButClicksOnlyOnAChange) {
  show(sheetWith(42, 3, "# Fiche"));
  // This tab is already selected, so the tap reaches the callback without a haptic click.
  tester.tap(find::byText("Fiche"));
  tester.pump();
  EXPECT_THAT(tester.haptics(), IsEmpty());
  tester.tap(find::byText("Cartes"));
  tester.pump();
  // The list of haptics is kept from the start of the test, so a single entry also confirms that
  // the first tap added none.
  EXPECT_THAT(tester.haptics(), ElementsAre("selectionClick"));
  EXPECT_THAT(tabs, ElementsAre(SheetTabState::reviewSheet, SheetTabState::memoCards));
}

TEST_F(SheetHeaderTest, TheCornersJoinANewlySelectedTab10MsLaterAndFollowTheScreensTab) {
  show(sheetWith(42, 3, "# Fiche"));
  // The first build has its corners at once; the delay applies to a later change of tab.
  EXPECT_EQ(cornerOpacity(), 1);
  // The screen switches to the podcast: the corners wait 10 ms.
  show(sheetWith(42, 3, "# Fiche"), SheetTabState::podcast);
  EXPECT_EQ(cornerOpacity(), 0);
  // Stopping at 9 ms and then adding 1 ms pins the delay to exactly 10 ms from both sides.
  tester.pump(9ms);
  EXPECT_EQ(cornerOpacity(), 0);
  tester.pump(1ms);
  EXPECT_EQ(cornerOpacity(), 1);
  // Only the selected tab has corners.
  EXPECT_EQ(tester.count(find::byIcon(CustomImages::iconTabLeftCorner())), 1U);
  // Checks where the corner sits, not just that there is one: it must lie inside the tab that is
  // both selected and labelled as the podcast.
  EXPECT_TRUE(tester.any(find::descendant(
      find::byWidgetPredicate(
          [](const tk::Widget& w) {
            // The predicate is run on widgets of other types too, for which the cast gives null.
            const auto* tab = dynamic_cast<const SheetToggleTab*>(&w);
            return tab != nullptr && tab->selected() && tab->label() == "Podcast";
          },
          "selected podcast tab"),
      find::byIcon(CustomImages::iconTabLeftCorner()))));
}

TEST_F(SheetHeaderTest, ShareSendsTheWebAddressFollowedByTheSheetIdAlone) {
  // Set before the header is shown and kept in scope until the checks are over. The address ends
  // with a slash, and the expected link must not double it.
  tk::testing::ScopedEnvironment address("QUORVEL_WEB_APP_ADDRESS", "https://web.example/");
  show(sheetWith(42, 3, "# Fiche"));
  tester.tap(find::byIcon(CustomImages::iconShare()));
  tester.pump();
  EXPECT_THAT(sharer->urls, ElementsAre("https://web.example/share/42"));
  EXPECT_THAT(tester.haptics(), ElementsAre("mediumImpact"));
}

// The sheet is identified by its id, so exactly one entry of 42 means one opening, for the sheet
// on show.
TEST_F(SheetHeaderTest, TheMenuOpensTheOptionsSheetOfTheSheet) {
  show(sheetWith(42, 3, "# Fiche"));
  openOptionsSheet();
  EXPECT_THAT(optionsSheetsOpened, ElementsAre(42));
}

}  // namespace quorvel::sheet_header_test
