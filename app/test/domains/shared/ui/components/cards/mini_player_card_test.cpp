// The mini player card over a real PlayerManager whose audio is a recording
// fake: what a card shows when it is or is not the current track, what its
// button, bar and tap ask of the player, and what a failed load leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/player/player_illu.hpp"
#include "app/lib/domains/main/modules/player/player_manager.hpp"
#include "app/lib/domains/main/modules/player/player_view.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"
#include "app/lib/domains/shared/ui/components/buttons/play_pause_button.hpp"
#include "app/lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card.hpp"
#include "app/lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card_placeholder.hpp"
#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "platform/audio/recording_audio_player.hpp"
#include "platform/audio/recording_audio_session.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"

namespace quorvel::mini_player_card_test {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using tk::testing::WidgetTester;
namespace find = tk::find;

// Puts mini player cards under a real PlayerManager and checks both directions: what a card shows
// from its options, and what its taps, button and bar make the manager ask of the recording audio
// player. The key here joins the two sides, since the card's options carry it and loadSheet42
// loads the generated podcast of sheet 42. A card acts on its time and playing options only while
// that track is the manager's current one. Futures move on when the tester idles or pumps, so a
// test does that before it reads the recorded calls.
constexpr const char* kTrack = "42:generated";

ReviewSheet sheetNamed(std::int64_t id, std::string name) {
  ReviewSheet::Fields fields;
  fields.id = id;
  fields.name = std::move(name);
  return ReviewSheet(std::move(fields));
}

class MiniPlayerCardTest : public ::testing::TestWithParam<tk::ThemeMode> {
 protected:
  MiniPlayerCardTest() : player(std::make_shared<PlayerManager>(audio, session)) {}

  // The page builder captures the body by value, so it can run again after this call has returned.
  void pump(tk::WidgetPtr body) {
    // The card opens its player on a navigator, as the podcast tab does.
    tester.pumpWidget(tk::ProviderScope(
        {tk::Provide<PlayerManager>::value(player)},
        testing::themedTestApp(GetParam(),
                               // A new navigator each time, so its page shows this body.
                               tk::keyed(tk::ValueKey(++pumps), tk::Navigator({.home = [body](tk::BuildContext&) {
                                           return tk::WidgetPtr(tk::Scaffold({}, tk::Column({body})));
                                         }})))));
  }
  // The options say playing at 30 s of 60 s whatever the manager holds. A card that is not current
  // must ignore them, and the tests rely on that contrast. Menu calls are collected with their
  // fromPlayer flag.
  MiniPlayerCardOptions card(std::function<tk::Future<void>()> onLoad = nullptr) {
    return {.title = "Podcast IA",
            .subtitle = "Lundi 4 mars",
            .duration = 60s,
            .position = 30s,
            .isPlaying = true,
            .folderColor = FolderColor::evian,
            .trackKey = kTrack,
            .onLoad = std::move(onLoad),
            .onMenu = [this](bool fromPlayer) { menus.push_back(fromPlayer); }};
  }
  // What the podcast tab's onLoad does: makes sheet 42's podcast current.
  tk::Future<void> loadSheet42() {
    return player->loadTrack(FolderColor::evian, PodcastOrigin::generated,
                             sheetNamed(42, "Photosynthese"), "https://audio/42.mp3");
  }
  // Makes this card's track current, or another sheet's recording.
  void makeCurrent(bool ownTrack = true) {
    tk::spawn(ownTrack ? loadSheet42()
                       : player->loadTrack(FolderColor::mimosa, PodcastOrigin::voiceRecording,
                                           sheetNamed(7, "Dictee"), "https://audio/7.m4a"));
    // Runs the spawned load to its end, so the track is current when this method returns.
    tester.idle();
    // Drops the calls made by the load itself; what a test finds afterwards comes from its own
    // actions.
    audio->calls.clear();
  }
  const tk::Slider& bar() { return tester.widget<tk::Slider>(find::byType<tk::Slider>()); }
  // The render node carries an "enabled" entry only for a disabled slider, so its absence means
  // enabled.
  bool barEnabled() { return !tester.renderNode(find::byType<tk::Slider>()).props.contains("enabled"); }
  bool showsPause() { return tester.widget<PlayPauseButton>(find::byType<PlayPauseButton>()).options().isPlaying; }
  bool illuPlaying() {
    // An illustration whose isPlaying is unset counts as not playing.
    return tester.widget<PlayerIllu>(find::byType<PlayerIllu>().at(0)).options().isPlaying.value_or(false);
  }

  WidgetTester tester;
  testing::AnalyticsTestScope analytics;
  std::shared_ptr<platform::audio::RecordingAudioPlayer> audio = std::make_shared<platform::audio::RecordingAudioPlayer>();
  std::shared_ptr<platform::audio::RecordingAudioSession> session =
      std::make_shared<platform::audio::RecordingAudioSession>();
  // Declared after audio and session because members are initialised in this order and the
  // constructor hands both to the manager. Placed earlier, it would receive pointers that are not
  // yet set.
  std::shared_ptr<PlayerManager> player;
  std::vector<bool> menus;
  int pumps = 0;
};

// The case without a track runs first, as nothing in the loop unloads one again.
TEST_P(MiniPlayerCardTest, OnlyTheCurrentCardShowsItsTimeProgressAndPlayingState) {
  // No track at all, then another card's track: both read as stopped at 00:00.
  for (const bool otherTrack : {false, true}) {
    SCOPED_TRACE(otherTrack ? "another track" : "no track");
    if (otherTrack) makeCurrent(false);
    pump(MiniPlayerCard(card()));
    EXPECT_TRUE(tester.any(find::byText("00:00")));
    // The options ask for half of the track, so a 0 here shows that they were ignored.
    EXPECT_EQ(bar().options().value, 0);
    EXPECT_FALSE(barEnabled());
    EXPECT_FALSE(showsPause());
    EXPECT_FALSE(illuPlaying());
  }

  makeCurrent();
  pump(MiniPlayerCard(card()));
  EXPECT_TRUE(tester.any(find::byText("00:30")));
  // 30 s of 60 s gives 0.5, now that the track is the current one.
  EXPECT_DOUBLE_EQ(bar().options().value, 0.5);
  EXPECT_TRUE(barEnabled());
  EXPECT_TRUE(showsPause());
  EXPECT_TRUE(illuPlaying());
  // The bar has no thumb and a 4-high track in the folder's accent.
  EXPECT_FALSE(bar().options().showThumb);
  EXPECT_EQ(bar().options().trackHeight, 4);
  EXPECT_EQ(bar().options().activeColor, tk::Color(0xFF97C0FF));
}

TEST_P(MiniPlayerCardTest, ManagerNotificationsRebuildTheCard) {
  pump(MiniPlayerCard(card()));
  EXPECT_FALSE(barEnabled());
  makeCurrent();  // the manager notifies; nothing is pumped with new options
  tester.pump();
  EXPECT_TRUE(barEnabled());
}

// 1 ms of 4 ms gives 0.25, so the division is not done in whole numbers. At the end or past it (60
// s and 61 s of 60 s) the result is 0, not 1; a zero duration and a negative position give 0 as
// well.
TEST(MiniPlayerCardProgressTest, IsPositionOverDurationStrictlyInsideTheTrack) {
  const struct {
    std::chrono::milliseconds position, duration;
    double value;
  } cases[] = {
      {0ms, 60s, 0}, {15s, 60s, 0.25}, {1ms, 4ms, 0.25}, {60s, 60s, 0}, {61s, 60s, 0}, {5s, 0ms, 0}, {-5ms, 60s, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(MiniPlayerCard::progress(c.position, c.duration), c.value)
        << c.position.count() << " / " << c.duration.count();
  }
}

TEST_P(MiniPlayerCardTest, AtTheEndOfTheTrackTheBarIsEmpty) {
  makeCurrent();
  auto options = card();
  options.position = options.duration;
  pump(MiniPlayerCard(options));
  // The bar falls back to empty at the end while the time still reads the full 01:00.
  EXPECT_EQ(bar().options().value, 0);
  EXPECT_TRUE(tester.any(find::byText("01:00")));
}

TEST_P(MiniPlayerCardTest, PlayLoadsANonCurrentTrackFirstAndOnlyPlaysTheCurrentPausedOne) {
  std::vector<std::string> order;
  // The completer holds the load open, so the test can look at the calls before it ends.
  tk::Completer<void> load;
  auto onLoad = [&]() -> tk::Future<void> {
    order.push_back("onLoad");
    return load.future();
  };
  pump(MiniPlayerCard(card(onLoad)));
  ASSERT_TRUE(tester.tap(find::byType<PlayPauseButton>()));
  EXPECT_THAT(order, ElementsAre("onLoad"));
  EXPECT_THAT(audio->calls, IsEmpty());  // nothing plays before the load is done
  // The fake onLoad only notes its call, so the test loads the track itself. It does so before
  // completing the load, because the card then plays whatever the manager holds.
  tk::spawn(loadSheet42());
  tester.idle();
  load.complete();
  tester.idle();
  // The resume has to come last, once the source is set.
  EXPECT_THAT(audio->calls, ElementsAre("stop", "setSourceUrl https://audio/42.mp3", "resume"));
  EXPECT_EQ(player->state(), PlaybackStatus::playing);

  // Now current and paused: play without loading again.
  audio->calls.clear();
  auto paused = card(onLoad);
  // The manager is still playing at this point. The card chooses between play and pause by its own
  // isPlaying option, so turning that off is enough to get a resume.
  paused.isPlaying = false;
  pump(MiniPlayerCard(paused));
  ASSERT_TRUE(tester.tap(find::byType<PlayPauseButton>()));
  tester.idle();
  // Still the single entry from the first tap: a current track is not loaded again.
  EXPECT_THAT(order, ElementsAre("onLoad"));
  EXPECT_THAT(audio->calls, ElementsAre("resume"));

  // Current and playing: pause.
  audio->calls.clear();
  pump(MiniPlayerCard(card(onLoad)));
  ASSERT_TRUE(tester.tap(find::byType<PlayPauseButton>()));
  tester.idle();
  EXPECT_THAT(audio->calls, ElementsAre("pause"));
  EXPECT_EQ(player->state(), PlaybackStatus::paused);
}

TEST_P(MiniPlayerCardTest, DraggingTheBarSeeksToTheRoundedMillisecond) {
  makeCurrent();
  auto options = card();
  // The odd number of milliseconds makes half of it end in .5, so cutting off the fraction would
  // give 30617 and fail.
  options.duration = 61'235ms;
  pump(MiniPlayerCard(options));
  tester.slide(find::byType<tk::Slider>(), 0.5);
  tester.idle();
  EXPECT_THAT(audio->calls, ElementsAre("seek 30618"));  // 30617.5 rounds up
}

TEST_P(MiniPlayerCardTest, TapLoadsThenOpensThePlayerWhoseMenuSaysItCameFromThere) {
  int loads = 0;
  pump(MiniPlayerCard(card([&] {
    ++loads;
    // Handing back the real load's future lets the card open the player once the track is current.
    return loadSheet42();
  })));
  // A point near the corner reaches the card's own tap, not the play button or the menu icon.
  ASSERT_TRUE(tester.tap(find::byType<MiniPlayerCard>(), tk::Offset{10, 10}));
  tester.pumpAndSettle();
  EXPECT_EQ(loads, 1);
  ASSERT_TRUE(tester.any(find::byType<PlayerView>()));
  // The search stays inside the player view because the card has the same menu icon.
  EXPECT_TRUE(tester.tap(find::descendant(find::byType<PlayerView>(), find::byIcon(CustomImages::iconMenuHorizontal()))));
  EXPECT_THAT(menus, ElementsAre(true));

  // Closed again, the card is current now: a tap opens at once, the menu icon says false.
  tester.tap(find::descendant(find::byType<PlayerView>(), find::byIcon(CustomImages::iconChevronDown())));
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byType<PlayerView>()));
  ASSERT_TRUE(tester.tap(find::byType<MiniPlayerCard>(), tk::Offset{10, 10}));
  tester.pumpAndSettle();
  // The count has not moved: the second tap found the track current and skipped onLoad.
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(tester.any(find::byType<PlayerView>()));
}

TEST_P(MiniPlayerCardTest, TheMenuIconCallsOnMenuWithoutOpeningAnything) {
  // The load would succeed at once, so a tap that slipped through to the card would open the
  // player and fail the test.
  pump(MiniPlayerCard(card([] { return tk::Future<void>::value(); })));
  ASSERT_TRUE(tester.tap(find::byIcon(CustomImages::iconMenuHorizontal())));
  tester.pumpAndSettle();
  EXPECT_THAT(menus, ElementsAre(false));
  EXPECT_FALSE(tester.any(find::byType<PlayerView>()));
}

TEST_P(MiniPlayerCardTest, ACardRemovedDuringItsLoadOpensNothing) {
  tk::Completer<void> load;
  pump(MiniPlayerCard(card([&] { return load.future(); })));
  ASSERT_TRUE(tester.tap(find::byType<MiniPlayerCard>(), tk::Offset{10, 10}));
  // The new navigator replaces the old page, so the card is gone while its load is still waiting.
  pump(tk::SizedBox({}));  // the podcast tab went away
  // What follows the load now runs without its card. It must neither open the player nor throw,
  // which the last two checks cover.
  load.complete();
  tester.pumpAndSettle();
  EXPECT_FALSE(tester.any(find::byType<PlayerView>()));
  EXPECT_EQ(tester.takeException(), nullptr);
}

TEST_P(MiniPlayerCardTest, AFailedLoadOpensAndPlaysNothingAndIsRecordedAsNonFatal) {
  // A load can fail through its future or by throwing before it returns one, and both have to end
  // in the same record.
  const struct {
    const char* name;
    std::function<tk::Future<void>()> onLoad;
  } cases[] = {
      {"failed future", [] { return tk::Future<void>::error(std::runtime_error("audio url refused")); }},
      {"thrown at once", []() -> tk::Future<void> { throw std::runtime_error("audio url refused"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the errors of the previous case, so the two expected below belong to this one.
    analytics.crash->clear();
    pump(MiniPlayerCard(card(c.onLoad)));
    ASSERT_TRUE(tester.tap(find::byType<MiniPlayerCard>(), tk::Offset{10, 10}));
    // Both taps come before anything settles. The card's tap and the button each start a load,
    // hence two records.
    ASSERT_TRUE(tester.tap(find::byType<PlayPauseButton>()));
    tester.pumpAndSettle();
    EXPECT_FALSE(tester.any(find::byType<PlayerView>()));
    EXPECT_THAT(audio->calls, IsEmpty());
    // The audio session is not activated either, so a failed load leaves it as it was.
    EXPECT_EQ(session->activations, 0);
    EXPECT_THAT(analytics.errors(), ElementsAre("mini_player_load_error: audio url refused",
                                                "mini_player_load_error: audio url refused"));
    EXPECT_EQ(tester.takeException(), nullptr);  // nothing escaped the tap or the button
  }
}

TEST_P(MiniPlayerCardTest, ThePlaceholderIsTheCardsBoxWithShimmeringBars) {
  // The placeholder needs only the folder's colour: no track key, times or callbacks.
  pump(MiniPlayerCardPlaceholder(FolderColor::pinky));
  EXPECT_EQ(tester.sizeOf(find::byType<MiniPlayerCardPlaceholder>()).height, 124);
  EXPECT_EQ(tester.count(find::byType<tk::Shimmer>()), 2u);
}

INSTANTIATE_TEST_SUITE_P(Themes, MiniPlayerCardTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::mini_player_card_test
