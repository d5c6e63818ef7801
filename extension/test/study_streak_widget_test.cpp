/*
 * Checks the wording and layout of the streak widget without drawing it. A state goes through the
 * text helpers or view functions, and the resulting tree of render nodes is searched by kind, text
 * or symbol, or read at a fixed child position. Those positions are part of what is checked, so
 * reordering children in a view can fail a test even if nothing else changes. The final test goes
 * through StudyStreakWidget::view, which picks layout and background from the widget family and
 * the iOS major version.
 */
#include "extension/study_streak_widget.hpp"

#include <gtest/gtest.h>

#include "extension/test/test_support.hpp"
#include "extension/widget_palette.hpp"

namespace widgets {
namespace {

using testing::englishState;
using testing::findKind;
using testing::symbols;
using testing::texts;

// Version 17 is the default because the container background is expected from there on. Cases for
// the older background pass 16.
ios::ViewEnvironment environmentFor(ios::WidgetFamily family, int major = 17) {
  return ios::ViewEnvironment{family, {major, 0, 0}};
}

TEST(StreakTexts, TheSingularIsUsedAtExactlyOne) {
  // The plural follows from the number being exactly 1: neither -1 nor 21 takes the singular, so
  // the sign and the last digit play no part.
  const std::vector<std::tuple<std::int64_t, std::string, std::string>> cases{
      {0, "days", "0 days"},   {1, "day", "1 day"},     {2, "days", "2 days"},
      {-1, "days", "-1 days"}, {21, "days", "21 days"},
  };
  for (const auto& [streak, word, count] : cases) {
    auto state = englishState(StreakStatus::done, streak);
    EXPECT_EQ(dayWord(state), word) << streak;
    EXPECT_EQ(dayCount(state), count) << streak;
  }
  auto german = englishState(StreakStatus::done, 1);
  german.strings = WidgetStrings::of("de");
  EXPECT_EQ(dayWord(german), "Tag");
  // The word is derived from the count format, not stored separately. Removing both %d leaves "\t
  // Tag  ", and trimming the tab and blanks leaves "Tag".
  german.strings.dayFormat = "\t%d  Tag %d ";
  EXPECT_EQ(dayWord(german), "Tag") << "every placeholder removed, blanks trimmed";
}

TEST(StreakTexts, TheStatusLineTakesItsEveningWordingFromEighteen) {
  // Only atRisk depends on the hour, with 18 already counting as evening. The other statuses are
  // tried at 20 to show that they keep their one wording.
  const std::vector<std::tuple<StreakStatus, int, std::string>> cases{
      {StreakStatus::done, 20, "Done for today"},
      {StreakStatus::atRisk, 17, "Study today to keep it"},
      {StreakStatus::atRisk, 18, "Last hours to keep your streak!"},
      {StreakStatus::atRisk, 23, "Last hours to keep your streak!"},
      {StreakStatus::lost, 20, "Start a new streak today"},
      {StreakStatus::empty, 20, "Open Quorvel to sync"},
  };
  for (const auto& [status, hour, line] : cases) {
    auto state = englishState(status);
    state.hour = hour;
    EXPECT_EQ(statusLine(state), line) << streakStatusName(status) << " at " << hour;
  }
}

TEST(StreakTexts, SheetsAndActiveDays) {
  auto state = englishState();
  // With no sheets there is no text at all, rather than "0 sheets", so callers can leave the row
  // out.
  EXPECT_EQ(sheetsText(state), std::nullopt);
  state.sheetCount = 1;
  EXPECT_EQ(sheetsText(state), "1 sheet");
  state.sheetCount = 14;
  EXPECT_EQ(sheetsText(state), "14 sheets");
  // Four of the seven flags are set, which gives the 4 in "4/7 days".
  state.activeDays = {true, false, true, true, false, false, true};
  EXPECT_EQ(activeDaysText(state), "4/7 days");
}

TEST(StreakViews, TheStatusChangesBadgeFlameAndLineColour) {
  // What one status should look like: the badge's symbol names, empty when there is no badge, the
  // colours of flame and status line, and the symbol in the circular view.
  struct Case {
    StreakStatus status;
    std::vector<std::string> badge;
    Color flame;
    Color line;
    const char* circularFlame;
  };
  // Only done has the coloured, filled flame, and only atRisk colours the line as a warning. lost
  // and empty look alike here and differ in their wording.
  const std::vector<Case> cases{
      {StreakStatus::done, {"checkmark.circle.fill"}, WidgetPalette::flame, white(0.7), "flame.fill"},
      {StreakStatus::atRisk, {"exclamationmark.circle.fill"}, white(0.5), WidgetPalette::warning, "flame"},
      {StreakStatus::lost, {}, white(0.5), white(0.7), "flame"},
      {StreakStatus::empty, {}, white(0.5), white(0.7), "flame"},
  };
  for (const auto& c : cases) {
    const auto state = englishState(c.status);
    EXPECT_EQ(symbols(statusBadge(c.status)), c.badge) << streakStatusName(c.status);
    const auto count = streakCount(state, 40);
    EXPECT_EQ(count.children[0].props["color"], c.flame.argb()) << streakStatusName(c.status);
    // Font sizes scale with the size passed in: 24 is 0.6 of 40, and 12.8 on the third child is
    // 0.32 of 40.
    EXPECT_EQ(count.children[0].props["font"]["size"], 24.0);
    EXPECT_EQ(count.children[2].props["font"]["size"], 12.8);
    const auto small = streakSmallView(state);
    // The line is found by its text, so its depth in the tree may change. The kind is tested
    // first, so the text property is read from text nodes only.
    const auto line = testing::findAll(
        small, [&](const tk::RenderNode& n) { return n.kind == "text" && n.props["text"] == statusLine(state); });
    // The status line must appear exactly once; this also protects the access to the first element
    // below.
    ASSERT_EQ(line.size(), 1U);
    EXPECT_EQ(line[0].props["color"], c.line.argb()) << streakStatusName(c.status);
    EXPECT_EQ(symbols(streakCircularView(state)), std::vector<std::string>{c.circularFlame});
  }
}

TEST(StreakViews, TodaysDotIsRingedOnlyWhileInactive) {
  auto state = englishState();
  state.activeDays = {true, false, false, false, false, false, false};
  auto dots = findKind(weekDots(state, true, 12), "circle");
  ASSERT_EQ(dots.size(), 7U);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(dots[i].props["fill"], (i == 0 ? WidgetPalette::accent : WidgetPalette::inactive).argb()) << i;
    // Today is index 3 in this state. Other inactive days get the same fill but no ring.
    EXPECT_EQ(dots[i].props.contains("ring"), i == 3) << i;
  }
  EXPECT_EQ(dots[3].props["ring"]["color"], WidgetPalette::warning.argb());

  // Once today is active, its dot is filled like the other active days and the ring goes away.
  state.activeDays[3] = true;
  dots = findKind(weekDots(state, false, 8), "circle");
  EXPECT_EQ(dots[3].props["fill"], WidgetPalette::accent.argb());
  EXPECT_FALSE(dots[3].props.contains("ring"));
  EXPECT_TRUE(texts(weekDots(state, false, 8)).empty()) << "no letters";
  EXPECT_EQ(texts(weekDots(state, true, 8)), (std::vector<std::string>{"M", "T", "W", "T", "F", "S", "S"}));
}

TEST(StreakViews, TheMediumLayoutListsSheetsOnlyWhenThereAreSome) {
  auto state = englishState();
  // Index 3 is today, and 75 minutes are 60 + 15, shown as "1 h 15".
  state.minutes[3] = 75;
  EXPECT_EQ(findKind(streakMediumView(state), "image").size(), 1U + 1U + 2U) << "badge, flame, two stat icons";
  const auto noSheets = texts(streakMediumView(state));
  EXPECT_NE(std::find(noSheets.begin(), noSheets.end(), "1 h 15"), noSheets.end()) << "today's minutes";
  state.sheetCount = 1;
  // The sheet row comes last, so its icon and its text are the final symbol and the final text of
  // the view.
  EXPECT_EQ(symbols(streakMediumView(state)).back(), "doc.text.fill");
  const auto withSheet = texts(streakMediumView(state));
  EXPECT_EQ(withSheet.back(), "1 sheet");
}

TEST(StreakViews, EachFamilyGetsItsLayoutAndBackground) {
  const auto state = englishState(StreakStatus::atRisk, 4);
  // root is the kind of the outermost node and content that of its first child. An empty content
  // skips the child check, as for the inline label on iOS 16.
  struct Case {
    ios::WidgetFamily family;
    int major;
    const char* root;
    const char* content;
  };
  // On 17 a containerBackground wraps the content in the families listed with that version. On 16
  // the small layout sits in a box, and the circular one puts its background as first child of its
  // own stack. systemLarge gets a column, as small does.
  const std::vector<Case> cases{
      {ios::WidgetFamily::systemSmall, 17, "containerBackground", "column"},
      {ios::WidgetFamily::systemMedium, 17, "containerBackground", "row"},
      {ios::WidgetFamily::systemSmall, 16, "box", "column"},
      {ios::WidgetFamily::systemLarge, 17, "containerBackground", "column"},
      {ios::WidgetFamily::accessoryCircular, 17, "containerBackground", "stack"},
      {ios::WidgetFamily::accessoryCircular, 16, "stack", "accessoryWidgetBackground"},
      {ios::WidgetFamily::accessoryRectangular, 17, "containerBackground", "column"},
      {ios::WidgetFamily::accessoryInline, 16, "label", ""},
  };
  for (const auto& c : cases) {
    const auto view = StudyStreakWidget::view(state, environmentFor(c.family, c.major));
    EXPECT_EQ(view.kind, c.root) << ios::widgetFamilyName(c.family) << " iOS " << c.major;
    if (*c.content != '\0') {
      ASSERT_FALSE(view.children.empty());
      EXPECT_EQ(view.children[0].kind, c.content) << ios::widgetFamilyName(c.family);
    }
  }
  const auto small16 = StudyStreakWidget::view(state, environmentFor(ios::WidgetFamily::systemSmall, 16));
  EXPECT_EQ(small16.props["padding"], "default");
  EXPECT_EQ(small16.props["backgroundIgnoresSafeArea"], "all");
  const auto inline17 = StudyStreakWidget::view(state, environmentFor(ios::WidgetFamily::accessoryInline));
  // The inline text joins the bare streak number and the status line with a middle dot (U+00B7).
  EXPECT_EQ(inline17.children[0].props["text"], "4 \u00B7 Study today to keep it");
  const auto rectangular = StudyStreakWidget::view(state, environmentFor(ios::WidgetFamily::accessoryRectangular, 16));
  EXPECT_EQ(texts(rectangular), (std::vector<std::string>{"4 days", "Study today to keep it"}));
}

}  // namespace
}  // namespace widgets
