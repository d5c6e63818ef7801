/*
 * Checks how touches and screen names become entries in a segment's metadata. The first tests
 * attach a ReplayTouchRecognizer straight to the fixture's window and collect the taps it reports
 * as fractions of the window size. The later ones use a running recorder, which attaches its own
 * recognizer on the first tick and stores taps and screens with times in milliseconds from the
 * segment's start. Entries need an open segment, so those tests advance 250 ms before they expect
 * any.
 */
#include <cmath>

#include "frameworks/vorlix_analytics/test/replay_test_support.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"

namespace vorlix::native::testing {
namespace {

class ReplayTouchesTest : public ReplayFixture {
 protected:
  void SetUp() override {
    // Must come first, because it creates the window the recognizer is added to.
    ReplayFixture::SetUp();
    recognizer = std::make_shared<ReplayTouchRecognizer>();
    recognizer->onTap = [this](double x, double y) { taps.emplace_back(x, y); };
    window->addGestureRecognizer(recognizer);
  }
  std::shared_ptr<ReplayTouchRecognizer> recognizer;
  std::vector<std::pair<double, double>> taps;
};

TEST_F(ReplayTouchesTest, ATapEndsWithinTwentyPoints) {
  struct Case {
    std::string label;
    ios::CGPoint from;
    ios::CGPoint to;
    std::optional<std::pair<double, double>> tap;
  };
  // The distance runs straight from start to end: 12 across and 16 down make exactly 20 points and
  // still count, 20.5 does not. The tap lies where the finger was lifted, 112 / 390 and 116 / 844
  // here. Positions outside the window are clamped to 0 and 1, so x = 396 gives 1.0 and y = -4
  // gives 0.0.
  const std::vector<Case> cases{
      {"still", {195, 422}, {195, 422}, std::pair{0.5, 0.5}},
      {"moved 20 points", {100, 100}, {112, 116}, std::pair{112 / 390.0, 116 / 844.0}},
      {"moved 20.5 points", {100, 100}, {120.5, 100}, std::nullopt},
      {"bottom-right corner", {390, 844}, {390, 844}, std::pair{1.0, 1.0}},
      {"outside the window", {395, -3}, {396, -4}, std::pair{1.0, 0.0}},
  };
  for (const auto& c : cases) {
    taps.clear();
    ios::UITouch touch(window.get(), c.from);
    window->sendTouchesBegan({&touch});
    // No move event is sent, so the recognizer can judge only by where the touch began and where
    // it ended.
    touch.moveTo(c.to);
    window->sendTouchesEnded({&touch});
    if (c.tap) {
      ASSERT_EQ(taps.size(), 1u) << c.label;
      EXPECT_DOUBLE_EQ(taps[0].first, c.tap->first) << c.label;
      EXPECT_DOUBLE_EQ(taps[0].second, c.tap->second) << c.label;
    } else {
      EXPECT_TRUE(taps.empty()) << c.label;
    }
  }
}

TEST_F(ReplayTouchesTest, TwoFingersFailOnlyOnceBothAreUp) {
  ios::UITouch a(window.get(), {10, 10});
  ios::UITouch b(window.get(), {50, 50});
  window->sendTouchesBegan({&a, &b});
  EXPECT_EQ(recognizer->starts().size(), 2u);
  // Lifting one finger reports its own tap and removes its start, but the recognizer must not fail
  // yet, or it would miss the end of the other touch.
  window->sendTouchesEnded({&a});
  EXPECT_EQ(recognizer->starts().size(), 1u);
  EXPECT_EQ(recognizer->state(), ios::UIGestureRecognizer::State::possible);
  // The recognizer fails with the last finger; the window then resets it.
  std::vector<ios::UIGestureRecognizer::State> seen;
  // From here taps go to this list instead of the fixture's. The single entry shows that the tap
  // is reported while the state is still possible, before the recognizer fails and is reset.
  recognizer->onTap = [&](double, double) { seen.push_back(recognizer->state()); };
  window->sendTouchesEnded({&b});
  EXPECT_EQ(seen, std::vector<ios::UIGestureRecognizer::State>{ios::UIGestureRecognizer::State::possible});
  EXPECT_TRUE(recognizer->starts().empty());
  EXPECT_EQ(recognizer->state(), ios::UIGestureRecognizer::State::possible);

  // Cancelled touches give no tap; a touch it never saw begin is ignored.
  ios::UITouch c(window.get(), {5, 5});
  window->sendTouchesBegan({&c});
  window->sendTouchesCancelled({&c});
  ios::UITouch stranger(window.get(), {5, 5});
  window->sendTouchesEnded({&stranger});
  EXPECT_EQ(taps.size(), 1u);
  ASSERT_TRUE(recognizer->lastTouchAt());
  // The clock does not move in this test, so the last touch time equals the current time.
  EXPECT_EQ(*recognizer->lastTouchAt(), clock.now());
}

TEST_F(ReplayTouchesTest, NeverTakesTouchesFromTheApp) {
  // UIKit turns on cancelsTouchesInView and delaysTouchesEnded by default. Left on, they could
  // cancel or hold back touches meant for the app's own views, so the recognizer has to turn them
  // off itself.
  EXPECT_FALSE(recognizer->cancelsTouchesInView());
  EXPECT_FALSE(recognizer->delaysTouchesBegan());
  EXPECT_FALSE(recognizer->delaysTouchesEnded());
  ios::UIGestureRecognizer other;
  EXPECT_TRUE(recognizer->shouldRecognizeSimultaneously(other));
}

TEST_F(ReplayTouchesTest, TapsGoIntoTheOpenSegment) {
  // Takes off the fixture's recognizer, leaving the window to the one the recorder attaches.
  window->removeGestureRecognizer(recognizer.get());
  core->replay = {VorlixInitResult::ready(), VorlixReplayConfig{}};
  (void)VorlixAnalytics::initialize(false, {}, true);
  // Initialization finishes on the main loop, and the shared recorder is there only once that work
  // has run.
  loop.runUntilIdle();
  auto recorder = ReplayRecorder::sharedRecorder();
  ASSERT_TRUE(recorder);
  ios::UITouch early(window.get(), {10, 10});
  advance(250ms);  // first tick: recognizer attached, segment opened
  ASSERT_TRUE(recorder->segment());
  advance(100ms);
  window->sendTouchesBegan({&early});
  window->sendTouchesEnded({&early});
  ASSERT_EQ(recorder->segment()->meta.touches.size(), 1u);
  // The segment opened at the first tick and the tap came 100 ms later.
  EXPECT_EQ(recorder->segment()->meta.touches[0].t, 100);
  EXPECT_DOUBLE_EQ(recorder->segment()->meta.touches[0].x, 10 / 390.0);
}

TEST_F(ReplayTouchesTest, ScreenNamesAreCutAndLimited) {
  auto recorder = std::make_shared<ReplayRecorder>("project1", ReplayEnvironment::shared());
  ReplayRecorder::sharedRecorder() = recorder;

  // Before any segment: only the last screen.
  recorder->recordScreen("Welcome", clock.now());
  recorder->recordScreen("", clock.now());
  // An empty name is ignored and does not erase the last screen.
  EXPECT_EQ(recorder->lastScreen(), "Welcome");
  recorder->recordScreen(std::string(200, 'n'), clock.now());
  EXPECT_EQ(recorder->lastScreen(), std::string(128, 'n'));

  recorder->startTicking();
  advance(250ms);
  ASSERT_TRUE(recorder->segment());
  EXPECT_EQ(recorder->segment()->meta.screens,
            (std::vector<ReplaySegmentMeta::Screen>{{0, std::string(128, 'n')}}));
  // Opening the segment already stored the last screen, so S1 to S99 fill the list to its limit of
  // 100 and S100 finds no room. Later names still update lastScreen(), which the next segment
  // starts with.
  for (int i = 1; i <= 100; ++i) recorder->recordScreen("S" + std::to_string(i), clock.now() - 5s);
  EXPECT_EQ(recorder->segment()->meta.screens.size(), 100u);
  EXPECT_EQ(recorder->segment()->meta.screens.back().name, "S99");
  EXPECT_EQ(recorder->segment()->meta.screens.back().t, 0) << "before the start gives 0";
  EXPECT_EQ(recorder->lastScreen(), "S100");
  recorder->recordScreen("Late", clock.now() + 11min);
  EXPECT_EQ(recorder->lastScreen(), "Late");
  EXPECT_EQ(recorder->segment()->meta.screens.size(), 100u);
}

TEST_F(ReplayTouchesTest, EntryTimesAreClampedToTenMinutes) {
  auto recorder = std::make_shared<ReplayRecorder>("project1", ReplayEnvironment::shared());
  ReplayRecorder::sharedRecorder() = recorder;
  recorder->startTicking();
  advance(250ms);
  ASSERT_TRUE(recorder->segment());
  const auto start = recorder->segment()->startedAt;
  // No screen was recorded before the segment opened, so "A" is entry 0. Its 601 s are clamped to
  // 600000 ms, while 1500.999 ms is cut to 1500. Entries stay in call order, even though "B" has
  // the earlier time.
  recorder->recordScreen("A", start + 10min + 1s);
  recorder->recordScreen("B", start + 1500ms + std::chrono::microseconds(999));
  EXPECT_EQ(recorder->segment()->meta.screens[0].t, 600000);
  EXPECT_EQ(recorder->segment()->meta.screens[1].t, 1500);
}

}  // namespace
}  // namespace vorlix::native::testing
