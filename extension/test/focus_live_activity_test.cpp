/*
 * Checks how a focus session written to the shared store becomes lock-screen and island content.
 * The fixture writes entries under an id in a temporary store; some tests read them back through
 * the activity's entry points, others build the content by hand and look only at the views. The
 * last one goes through the whole bundle, starting from coded attributes. Views are judged by
 * their node kinds, texts, symbols and properties, not by pixels.
 */
#include <gtest/gtest.h>

#include "extension/focus_activity_content.hpp"
#include "extension/quorvel_widgets_bundle.hpp"
#include "extension/quorvel_widgets_live_activity.hpp"
#include "extension/test/test_support.hpp"
#include "extension/widget_palette.hpp"
#include "platform/ios/timer_text.hpp"
#include "platform/ios/widget_harness.hpp"

namespace widgets {
namespace {

using nlohmann::json;
using testing::findKind;
using testing::symbols;
using testing::texts;

// Contains letters, so its lower-case form differs, which the test of the id's case depends on.
constexpr auto kId = "1B4E28BA-2FA1-11D2-883F-0016D3CCA427";
const auto kStart = tk::DateTime::utc(2025, 3, 27, 9);
const auto kEnd = tk::DateTime::utc(2025, 3, 27, 9, 25);

class LiveActivityTest : public ::testing::Test {
 protected:
  LiveActivityTest() : _store{*ios::UserDefaults::suite(_directory.path(), "group.test")} {}

  // A running pomodoro session as the host's plug-in writes it.
  void writeSession(const std::string& id = kId) {
    // ASSERT_TRUE leaves only the lambda, so a failed write is reported but the later ones still
    // run.
    const auto put = [&](const char* name, const json& value) { ASSERT_TRUE(_store.set(id + "_" + name, value)); };
    put("kind", "focus");
    put("mode", "pomodoro");
    put("tag", "Pomodoro");
    put("subtitle", "Session 3 of 4");
    put("isCountUp", false);
    put("ended", false);
    put("startDate", kStart.millisecondsSinceEpoch());
    // Start goes in as an integer and end as a real, so reading covers both JSON number forms.
    put("endDate", static_cast<double>(kEnd.millisecondsSinceEpoch()));
    put("sessionIndex", 2);
    put("sessionTotal", 4);
  }

  void put(const char* name, const json& value) { ASSERT_TRUE(_store.set(std::string{kId} + "_" + name, value)); }

  static LiveActivitiesAppAttributes attributes(const char* id = kId) {
    return LiveActivitiesAppAttributes{*ios::Uuid::parse(id)};
  }

  // Reads the store anew at each call, so a put shows in the next content().
  [[nodiscard]] FocusActivityContent content() const { return FocusActivityContent::read(&_store, attributes()); }

  // Must stay declared before _store: members are initialised in declaration order, and _store is
  // opened at this directory's path. The directory also outlives _store on destruction.
  testing::TemporaryDirectory _directory;
  ios::UserDefaults _store;
};

// The other entries stay valid throughout, so the kind alone decides. A changed case, an added
// blank, a number and null are all expected to hide the activity.
TEST_F(LiveActivityTest, OnlyAKindOfExactlyFocusIsShown) {
  writeSession();
  const std::vector<std::pair<json, bool>> kinds{
      {"focus", true}, {"Focus", false}, {"focus ", false}, {" focus", false},
      {"", false},     {"FOCUS", false}, {1, false},        {nullptr, false},
  };
  for (const auto& [kind, shown] : kinds) {
    put("kind", kind);
    const auto lockScreen = QuorvelWidgetsLiveActivity::lockScreen(&_store, attributes());
    const auto island = QuorvelWidgetsLiveActivity::dynamicIsland(&_store, attributes());
    EXPECT_EQ(lockScreen.view.kind != "empty", shown) << kind.dump();
    EXPECT_EQ(lockScreen.activityBackgroundTint.has_value(), shown) << kind.dump();
    EXPECT_EQ(island.keylineTint.has_value(), shown) << kind.dump();
    if (!shown) {
      // A hidden activity leaves three expanded regions unset but fills the centre with an empty
      // node, the reverse of a focus activity, which has no centre.
      EXPECT_FALSE(island.expandedLeading || island.expandedTrailing || island.expandedBottom);
      ASSERT_TRUE(island.expandedCenter);
      EXPECT_EQ(island.expandedCenter->kind, "empty");
      EXPECT_EQ(island.compactLeading.kind, "empty");
      EXPECT_EQ(island.compactTrailing.kind, "empty");
      EXPECT_EQ(island.minimal.kind, "empty");
    }
  }
  EXPECT_EQ(QuorvelWidgetsLiveActivity::lockScreen(nullptr, attributes()).view.kind, "empty") << "no store";
}

TEST_F(LiveActivityTest, EntriesAreReadUnderTheUpperCaseIdOnly) {
  const auto lower = std::string{kId};
  std::string lowerId;
  for (const char c : lower) lowerId += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  writeSession(lowerId);
  // Only lower-case keys exist at this point, so the lookup must fail.
  EXPECT_FALSE(isFocusActivity(&_store, attributes()));

  writeSession();
  // Attributes coded with a lower-case id still read the upper-case keys.
  const auto decoded = LiveActivitiesAppAttributes::decode({{"id", lowerId}});
  ASSERT_TRUE(decoded);
  EXPECT_EQ(entryKey(*decoded, "kind"), std::string{kId} + "_kind");
  EXPECT_TRUE(isFocusActivity(&_store, *decoded));
  EXPECT_EQ(decoded->encode(), (json{{"id", kId}}));

  const auto other = attributes("00000000-0000-4000-8000-000000000001");
  EXPECT_FALSE(isFocusActivity(&_store, other)) << "two activities read disjoint entries";
  // Without entries each field has its default, so the result equals a freshly constructed
  // content.
  EXPECT_EQ(FocusActivityContent::read(&_store, other), FocusActivityContent{});
}

TEST_F(LiveActivityTest, ContentReadsTypedItemsWithNeutralValuesForMissingOnes) {
  writeSession();
  const auto read = content();
  EXPECT_EQ(read.mode, "pomodoro");
  EXPECT_EQ(read.tag, "Pomodoro");
  EXPECT_EQ(read.subtitle, "Session 3 of 4");
  EXPECT_FALSE(read.isCountUp);
  EXPECT_FALSE(read.ended);
  EXPECT_EQ(read.startDate, kStart) << "integer milliseconds";
  EXPECT_EQ(read.endDate, kEnd) << "real milliseconds";
  EXPECT_EQ(read.sessionIndex, 2);
  EXPECT_EQ(read.sessionTotal, 4);

  // From here single entries take unusual forms: a whole real is expected to read as an integer,
  // and the number 1 as true.
  put("sessionIndex", 2.0);
  put("endDate", nullptr);
  // Far more milliseconds than a 64-bit integer can hold, so converting without a range check
  // would be undefined in C++.
  put("startDate", 1.0e300);
  put("ended", 1);
  EXPECT_EQ(content().sessionIndex, 2);
  EXPECT_EQ(content().endDate, tk::DateTime::utc(1970)) << "missing";
  EXPECT_EQ(content().startDate, tk::DateTime::utc(1970)) << "beyond the calendar reads as missing";
  EXPECT_TRUE(content().ended);
}

// focusSymbol puts the ended flag before the mode, while the lock screen's header follows the mode
// alone. The last case separates the two: an ended stopwatch gives a check mark but keeps its
// stopwatch header.
TEST_F(LiveActivityTest, SymbolsFollowTheEndedFlagThenTheMode) {
  struct Case {
    const char* mode;
    bool ended;
    const char* symbol;
    const char* header;
  };
  for (const auto& c : std::vector<Case>{{"stopwatch", false, "stopwatch", "stopwatch"},
                                         {"pomodoro", false, "timer", "timer"},
                                         {"timer", false, "hourglass", "hourglass"},
                                         {"focus", false, "hourglass", "hourglass"},
                                         {"", false, "hourglass", "hourglass"},
                                         {"stopwatch", true, "checkmark.circle.fill", "stopwatch"}}) {
    FocusActivityContent content;
    content.mode = c.mode;
    content.ended = c.ended;
    EXPECT_EQ(focusSymbol(content), c.symbol) << c.mode << c.ended;
    EXPECT_EQ(symbols(focusLockScreenView(content)).front(), c.header) << c.mode << c.ended;
  }
}

TEST_F(LiveActivityTest, TimersAreSystemTimerTextsNeverReversed) {
  FocusActivityContent content;
  content.startDate = kStart;
  content.endDate = kEnd;
  const auto countdown = focusTimerText(content, Font::styled("caption"));
  EXPECT_EQ(countdown.props["style"], "interval");
  // Ten of the 25 minutes have passed, so 15 remain.
  EXPECT_EQ(ios::TimerText::preview(countdown, kStart.add(std::chrono::minutes{10})), "0:15:00");

  // The start is now 09:30 and the end 09:25; an interval built from them as they stand would run
  // backwards.
  content.startDate = kEnd.add(std::chrono::minutes{5});
  const auto late = focusTimerText(content, Font::styled("caption"));
  EXPECT_EQ(ios::TimerText::preview(late, kStart), "0:00:00") << "a start after the end reads as finished";

  content.startDate = kStart;
  // 1970 is what a missing end date is read as, so such a countdown has to show zero.
  content.endDate = tk::DateTime::utc(1970);
  EXPECT_EQ(ios::TimerText::preview(focusTimerText(content, Font{}), kStart), "0:00:00") << "no end date";

  // The end is still 1970; a count-up has to ignore it and run from the start, so 95 seconds read
  // 1:35.
  content.isCountUp = true;
  content.mode = "stopwatch";
  const auto stopwatch = focusTimerText(content, Font{});
  EXPECT_EQ(stopwatch.props["style"], "timer");
  EXPECT_EQ(ios::TimerText::preview(stopwatch, kStart.add(std::chrono::seconds{95})), "1:35");
}

TEST_F(LiveActivityTest, PomodoroDotsShowProgressForRunningPomodorosOnly) {
  // Index, total, dots expected, dots filled. The total is capped at 6 and the index held between
  // 0 and the dots drawn: 9 of 7 gives 6 filled of 6, and -1 of 3 gives none of 3.
  const std::vector<std::tuple<std::int64_t, std::int64_t, std::size_t, std::size_t>> dots{
      {2, 4, 4, 2}, {0, 4, 4, 0}, {4, 4, 4, 4}, {9, 7, 6, 6}, {3, 1, 1, 1}, {-1, 3, 3, 0},
  };
  for (const auto& [index, total, shown, filled] : dots) {
    const auto column = focusSessionDots(index, total);
    const auto circles = findKind(column, "circle");
    EXPECT_EQ(circles.size(), shown) << index << "/" << total;
    const auto accent = std::count_if(circles.begin(), circles.end(), [](const tk::RenderNode& dot) {
      return dot.props["fill"] == focusAccent.argb();
    });
    EXPECT_EQ(static_cast<std::size_t>(accent), filled) << index << "/" << total;
    // The count alone would also pass with the filled dots scattered, so each position is checked.
    for (std::size_t i = 0; i < circles.size(); ++i) {
      EXPECT_EQ(circles[i].props["fill"] == focusAccent.argb(), i < filled) << "filled dots lead";
    }
  }

  FocusActivityContent pomodoro;
  pomodoro.mode = "pomodoro";
  pomodoro.sessionIndex = 2;
  pomodoro.sessionTotal = 4;
  EXPECT_EQ(findKind(focusLockScreenView(pomodoro), "circle").size(), 4U);
  // Each change is applied to a fresh copy, so each condition by itself must remove the dots.
  for (const auto& change : std::vector<std::function<void(FocusActivityContent&)>>{
           [](FocusActivityContent& c) { c.sessionTotal = 0; }, [](FocusActivityContent& c) { c.ended = true; },
           [](FocusActivityContent& c) { c.mode = "focus"; }, [](FocusActivityContent& c) { c.mode = "timer"; }}) {
    auto other = pomodoro;
    change(other);
    EXPECT_TRUE(findKind(focusLockScreenView(other), "circle").empty());
  }
}

TEST_F(LiveActivityTest, AnEndedSessionShowsCheckMarksAndItsMessageInPlaceOfTheTimer) {
  FocusActivityContent ended;
  ended.mode = "timer";
  ended.tag = "Timer";
  ended.ended = true;
  ended.subtitle = "Well done!";
  const auto lockScreen = focusLockScreenView(ended);
  EXPECT_TRUE(findKind(lockScreen, "timerText").empty());
  EXPECT_EQ(texts(lockScreen), (std::vector<std::string>{"Quorvel", "\u00B7 Timer", "Well done!"}));
  EXPECT_EQ(symbols(lockScreen), (std::vector<std::string>{"hourglass", "checkmark.circle.fill"}));

  const auto island = focusDynamicIsland(ended);
  EXPECT_EQ(island.compactTrailing.props["systemName"], "checkmark");
  EXPECT_EQ(island.expandedTrailing->props["systemName"], "checkmark.circle.fill");
  EXPECT_EQ(island.compactLeading.props["systemName"], "checkmark.circle.fill");
  EXPECT_EQ(island.minimal.props["systemName"], "checkmark.circle.fill");
  EXPECT_FALSE(island.expandedCenter) << "no centre region for a focus activity";

  ended.subtitle.clear();
  EXPECT_EQ(texts(focusLockScreenView(ended)).back(), "") << "the message row shows even when empty";
}

// Unlike an ended session, a running one adds no text node for an empty subtitle. The tag is empty
// here too, which leaves the bare separator as the last text.
TEST_F(LiveActivityTest, AnEmptySubtitleAddsNothingUnderARunningTimer) {
  FocusActivityContent running;
  running.mode = "timer";
  running.startDate = kStart;
  running.endDate = kEnd;
  EXPECT_EQ(texts(focusLockScreenView(running)), (std::vector<std::string>{"Quorvel", "\u00B7 "}));
  EXPECT_EQ(focusDynamicIsland(running).expandedBottom->kind, "empty");
  running.subtitle = "Stay focused";
  EXPECT_EQ(texts(focusLockScreenView(running)).back(), "Stay focused");
  EXPECT_EQ(focusDynamicIsland(running).expandedBottom->props["text"], "Stay focused");
  EXPECT_EQ(focusDynamicIsland(running).compactTrailing.kind, "timerText");
}

TEST_F(LiveActivityTest, TheBundleRendersTheActivityFromItsCodedAttributes) {
  writeSession();
  // Directory and suite name match the fixture's, so the bundle reads the entries that
  // writeSession stored through _store.
  auto environment =
      std::make_shared<const WidgetsEnvironment>(WidgetsEnvironment::Settings{_directory.path(), "group.test", {}});
  const auto bundle = QuorvelWidgetsBundle::body(environment);
  const ios::WidgetHarness harness{bundle};
  ios::WidgetHarness::Request request;
  request.now = kStart;
  const auto presentation = harness.activity({{"id", kId}}, request);
  ASSERT_TRUE(presentation) << presentation.error();
  EXPECT_EQ(presentation->lockScreen.activityBackgroundTint, focusBackground.argb());
  EXPECT_EQ(presentation->lockScreen.activitySystemActionForegroundColor, 0xFFFFFFFFU);
  EXPECT_EQ(presentation->dynamicIsland.keylineTint, focusAccent.argb());
  // One dot for each of the session's 4 rounds, a number that comes from the store and not from
  // the attributes.
  EXPECT_EQ(findKind(presentation->lockScreen.view, "circle").size(), 4U);

  // Malformed input must give an error, not an empty presentation: no id, an id that is not a
  // UUID, and a content state of the wrong JSON type.
  EXPECT_FALSE(harness.activity(json::object(), request)) << "no id";
  EXPECT_FALSE(harness.activity({{"id", "not-a-uuid"}}, request));
  EXPECT_FALSE(harness.activity({{"id", kId}}, request, json::array())) << "the content state is a keyed container";
}

}  // namespace
}  // namespace widgets
