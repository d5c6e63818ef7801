// The read tab's layout: chapters and their spacing, collapsing, the chapter
// picker, the empty states, the web-app card's daily dismissal and the
// chapter badge.
#include "app/lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_navigation_button.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_picker.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_chapter_separator.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_card.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_dismissal.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_grand_title_badge.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_main.hpp"
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block.hpp"
#include "app/lib/domains/shared/ui/components/cards/empty_card.hpp"
#include "app/test/domains/main/modules/sheets/navigables/sheet/sheet_view_fixture.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/ui/render_object_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/ui/scroll/scroll_controller.hpp"
#include "toolkit/ui/scroll/scrollable.hpp"
#include "toolkit/ui/widgets/scroll_view.hpp"

namespace quorvel::sheet_read_layout_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using CS = CreationStatus;
namespace find = tk::find;
using namespace std::chrono_literals;

// What a column of the read view holds, from its widget types.
std::vector<std::string> shape(const tk::RenderObjectWidget& column) {
  std::vector<std::string> kinds;
  // Looks at direct children only. A box is named by its height cut to a whole number, or 0 when
  // it has none. Whatever is neither box, separator nor block counts as a chapter, so a new kind
  // of child would appear here as an extra chapter.
  for (const auto& child : column.children()) {
    if (const auto* box = dynamic_cast<const tk::SizedBox*>(child.get())) {
      kinds.push_back(std::to_string(static_cast<int>(box->options().height.value_or(0))));
    } else if (dynamic_cast<const SheetContentChapterSeparator*>(child.get()) != nullptr) {
      kinds.push_back("separator");
    } else if (dynamic_cast<const SheetContentMarkdownBlock*>(child.get()) != nullptr) {
      kinds.push_back("block");
    } else {
      kinds.push_back("chapter");  // a chapter title, keyed or not
    }
  }
  return kinds;
}

// Opens the whole screen on a held sheet and reads the layout back from its widgets. The helpers
// expect the screen to be open already, and chapters are counted from 0.
class SheetReadLayoutTest : public testing::SheetViewFixture {
 protected:
  std::vector<std::string> mainShape() {
    return shape(tester.widget<tk::Column>(find::descendant(find::byType<SheetContentMain>(), find::byType<tk::Column>()).first()));
  }
  // The button may lie outside the viewport, where a tap would miss it, so it is first scrolled to
  // the middle and the scrolling is left to settle. The assertion returns from this helper only,
  // not from the test that calls it.
  void tapCollapse(std::size_t chapter) {
    const auto button = find::byType<SheetContentChapterCollapseButton>().at(chapter);
    tk::spawn(tk::Scrollable::ensureVisible(tester.element(button), {.alignment = 0.5}));
    tester.pumpAndSettle();
    ASSERT_TRUE(tester.tap(button));
    tester.pumpAndSettle();
  }
  // One flag per collapse button, in the order of the chapters. The finder matches that one type,
  // which is what makes the cast valid.
  std::vector<bool> expanded() {
    std::vector<bool> flags;
    for (auto* e : tester.findAll(find::byType<SheetContentChapterCollapseButton>())) {
      flags.push_back(static_cast<const SheetContentChapterCollapseButton&>(e->widget()).expanded());
    }
    return flags;
  }
  // Gives the controller the screen itself uses, so a jump moves the real view. The first scroll
  // view must have one.
  tk::ScrollController& scroll() {
    return *tester.widget<tk::SingleChildScrollView>(find::byType<tk::SingleChildScrollView>().first()).options().controller;
  }
  // Chapters are numbered from 1. The blank line after each of the 25 lines makes it a paragraph
  // of its own, so a chapter is tall enough to scroll.
  static std::string chapters(int count) {
    std::string text;
    for (int c = 1; c <= count; ++c) {
      text += "## Chapitre " + std::to_string(c) + "\n";
      for (int line = 0; line < 25; ++line) text += "Ligne " + std::to_string(line) + "\n\n";
    }
    return text;
  }
};

TEST_F(SheetReadLayoutTest, ChaptersAreSpacedByWhetherAnIntroductionComesFirst) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    std::vector<std::string> shape;
  };
  // A separator with 48 on both sides stands before every chapter except one that opens the sheet,
  // which gets 16 above it instead. A level-three heading starts no chapter, and absent content
  // still gives one block.
  for (const auto& c :
       {Case{"chapterFirst", "## A\ncorps\n## B\ncorps", {"16", "chapter", "block", "48", "separator", "48", "chapter", "block"}},
        Case{"introduction", "Intro\n\n## A\ncorps", {"block", "48", "separator", "48", "chapter", "block"}},
        Case{"noChapter", "Un seul bloc\n\n### Section", {"block"}},
        Case{"missing", std::nullopt, {"block"}}}) {
    SCOPED_TRACE(c.name);
    hold({sheetWith(42, 3, c.content)});
    openScreen();
    tester.pumpAndSettle();
    EXPECT_EQ(mainShape(), c.shape);
    // A lone block means there are no chapters, so neither badges nor collapse buttons may appear.
    if (c.shape.size() == 1) {
      EXPECT_FALSE(tester.any(find::byType<SheetContentGrandTitleBadge>()));
      EXPECT_FALSE(tester.any(find::byType<SheetContentChapterCollapseButton>()));
    }
    // Leaves the screen so that the next row opens a new one instead of updating this one.
    router->pop();
    tester.pumpAndSettle();
  }
}

TEST_F(SheetReadLayoutTest, APickerChoiceExpandsACollapsedChapterAndScrollsItNearTheTop) {
  hold({sheetWith(42, 3, chapters(3))});
  openScreen();
  tester.pumpAndSettle();
  // Collapses the second chapter, the one chosen later in the picker.
  tapCollapse(1);
  EXPECT_EQ(expanded(), (std::vector<bool>{true, false, true}));

  // Moves the view to a known place, so that the final position has to come from the choice.
  scroll().jumpTo(200);
  tester.pump();
  tester.tap(find::byType<SheetContentChapterNavigationButton>());
  tester.pumpAndSettle();
  ASSERT_TRUE(tester.any(find::byType<SheetContentEditionCraftBottomSheet>()));
  EXPECT_EQ(tester.count(find::byType<SheetContentChapterPickerItem>()), 3U);
  ASSERT_TRUE(tester.tap(find::byType<SheetContentChapterPickerItem>().at(1)));
  // A single frame is enough for the chapter to be open again; the scrolling comes afterwards and
  // needs the chapter at its full height.
  tester.pump();
  EXPECT_EQ(expanded(), (std::vector<bool>{true, true, true}));

  // Lets the picker close and the scrolling finish before positions are measured.
  tester.pump(350ms);
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byType<SheetContentChapterPickerItem>()));
  const auto viewport = tester.rectOf(find::byType<tk::SingleChildScrollView>().first());
  const auto title = tester.rectOf(find::byType<SheetContentChapterIntro>().at(1));
  // Alignment 0.05 of the room the viewport leaves around the title.
  EXPECT_NEAR(title.top - viewport.top, 0.05 * (viewport.height - title.height), 0.5);
}

TEST_F(SheetReadLayoutTest, ANewContentExpandsEveryChapterAgain) {
  hold({sheetWith(42, 3, chapters(2))});
  openScreen();
  tester.pumpAndSettle();
  tapCollapse(0);
  EXPECT_EQ(expanded(), (std::vector<bool>{false, true}));
  const auto sheet = sheets->selectedSheet();
  // The new text has the same two chapters plus one closing line, so it is the changed content,
  // not a changed number of chapters, that opens them again. The returned future is dropped
  // because only the view is checked.
  sheets->updateSheet({"content"}, sheet.copyWith(sheet.category(), {.content = chapters(2) + "Fin\n"})).ignore();
  tester.pumpAndSettle();
  EXPECT_EQ(expanded(), (std::vector<bool>{true, true}));
}

TEST_F(SheetReadLayoutTest, AnEmptySheetFromScratchInvitesToWriteAMissingOneWaitsForItsContent) {
  // Empty and absent content are different states for the same source: an empty text brings the
  // card that invites to write, while no text at all brings the message that the sheet is on its
  // way.
  hold({sheetWith(44, 2, "")});
  openScreen();
  tester.pumpAndSettle();
  EXPECT_TRUE(tester.any(find::byType<EmptyCard>()));
  EXPECT_FALSE(tester.any(find::byType<SheetContentMain>()));
  router->pop();
  tester.pumpAndSettle();

  hold({sheetWith(45, 2, std::nullopt)});
  openScreen();
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byType<EmptyCard>()));
  EXPECT_TRUE(tester.any(find::byText("Ta fiche arrive")));
}

TEST_F(SheetReadLayoutTest, ClosingTheWebAppCardHidesItForTheSheetUntilTheNextDay) {
  hold({sheetWith(42, 3, "## Un\nCourt.")});
  openScreen();
  tester.pumpAndSettle();
  ASSERT_TRUE(tester.any(find::byType<SheetContentDesktopCtaCard>()));
  // The card opens the web sign-in; its close button only closes it.
  tester.tap(find::byType<SheetContentDesktopCtaCard>());
  tester.pump();
  EXPECT_EQ(webConnect->shown, 1);
  tester.tap(find::byType<SheetContentDesktopCtaCardCloseButton>());
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byType<SheetContentDesktopCtaCard>()));
  EXPECT_EQ(webConnect->shown, 1);
  // The dismissal is stored under the sheet's id and does not merely hide the card on this screen.
  EXPECT_TRUE(SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(*viewPrefs, 42));
}

// Tests the stored dismissals alone, with a fixed time zone, a clock set by hand and preferences
// kept in memory.
class SheetContentDesktopCtaDismissalTest : public ::testing::Test {
 protected:
  // The zone is pinned so that midnight does not depend on the machine. The clock must be declared
  // before the loop, which is built from it.
  tk::LocalZone::Override zone{"Europe/Paris"};
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::InMemoryPreferencesStore prefs;

  // Local time in Paris (UTC+1 in December).
  void at(int day, int hour, int minute) {
    // One hour is taken off to reach UTC. For midnight the hour becomes -1, which has to carry
    // over to 23:00 of the day before. The fixed offset holds for winter dates only.
    clock.setWallTime(tk::Clock::WallTime(std::chrono::duration_cast<tk::Clock::WallTime::duration>(
        tk::DateTime::utc(2026, 12, day, hour - 1, minute).instant().time_since_epoch())));
  }
  // Nothing stored reads as an empty text, so a comparison fails plainly instead of on an absent
  // value.
  std::string stored() const { return prefs.getString(SheetContentDesktopCtaDismissal::kPreferenceKey).value_or(""); }
};

TEST_F(SheetContentDesktopCtaDismissalTest, ADismissalLastsUntilLocalMidnight) {
  at(17, 23, 59);
  SheetContentDesktopCtaDismissal::dismissForToday(prefs, 42);
  // The value is the start of the local day, not the moment of the dismissal, keyed by the sheet's
  // id.
  EXPECT_EQ(stored(), R"({"42":"2026-12-17T00:00:00.000"})");
  EXPECT_TRUE(SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(prefs, 42));
  EXPECT_FALSE(SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(prefs, 43));
  // One minute after the dismissal, but on the next local day, so it no longer holds. A rule of 24
  // hours would still hide the card here.
  at(18, 0, 0);
  EXPECT_FALSE(SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(prefs, 42));
}

// Writing for sheet 2 on the 17th drops the entry of sheet 1 from the 16th, so the stored map does
// not grow from day to day.
TEST_F(SheetContentDesktopCtaDismissalTest, ADismissalOnAnotherDayDropsTheOlderEntries) {
  at(16, 10, 0);
  SheetContentDesktopCtaDismissal::dismissForToday(prefs, 1);
  at(17, 10, 0);
  SheetContentDesktopCtaDismissal::dismissForToday(prefs, 2);
  EXPECT_EQ(stored(), R"({"2":"2026-12-17T00:00:00.000"})");
}

TEST_F(SheetContentDesktopCtaDismissalTest, UnreadableStoredValuesReadAsNotDismissedAndAreReplaced) {
  at(17, 10, 0);
  // Covers text that is not JSON, JSON of the wrong shape, a date that cannot be parsed and a
  // value that is no text. Reading must not fail on these, and the next dismissal writes a new map
  // that keeps nothing of the old value.
  for (const char* text : {"not json", "[1, 2]", R"({"42": "yesterday"})", R"({"42": 5})", ""}) {
    SCOPED_TRACE(text);
    prefs.setString(SheetContentDesktopCtaDismissal::kPreferenceKey, text);
    EXPECT_FALSE(SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(prefs, 42));
    SheetContentDesktopCtaDismissal::dismissForToday(prefs, 7);
    EXPECT_EQ(stored(), R"({"7":"2026-12-17T00:00:00.000"})");
  }
}

TEST(SheetContentGrandTitleBadgeColours, EachFolderColourHasItsBadgePair) {
  struct Case {
    FolderColor color;
    std::uint32_t background;
    std::uint32_t foreground;
  };
  // Only the colours listed here are checked, so one added to the enum needs a row of its own.
  for (const auto& c : {Case{FolderColor::lavanda, 0xFFDDCEFF, 0xFF371584}, Case{FolderColor::cucumber, 0xFFABF5BC, 0xFF0C561D},
                        Case{FolderColor::mimosa, 0xFFFFE796, 0xFF5D4805}, Case{FolderColor::evian, 0xFFCBD8FF, 0xFF072A60},
                        Case{FolderColor::pinky, 0xFFFED3FF, 0xFF59065A},
                        Case{FolderColor::mandarin, 0xFFFFC092, 0xFF5C2A06}}) {
    SCOPED_TRACE(enumName(c.color));
    EXPECT_EQ(SheetContentGrandTitleBadge::backgroundColor(c.color), tk::Color(c.background));
    EXPECT_EQ(SheetContentGrandTitleBadge::foregroundColor(c.color), tk::Color(c.foreground));
  }
}

}  // namespace quorvel::sheet_read_layout_test
