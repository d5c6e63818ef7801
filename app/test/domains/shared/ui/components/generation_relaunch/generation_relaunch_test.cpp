// The relaunch button, its clock and its action over the real sheets and
// realtime managers and the scripted backend.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/buttons/classic_button.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_button_kind_builder.hpp"
#include "app/lib/domains/shared/ui/components/generation_relaunch/relaunch_clock_builder.hpp"
#include "app/test/domains/shared/ui/components/generation_relaunch/relaunch_view_support.hpp"
#include "app/test/support/relaunch_sheets.hpp"
#include "app/test/support/sheets_manager_fixture.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel::generation_relaunch_test {

using tk::testing::WidgetTester;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace find = tk::find;
using CS = CreationStatus;
using Kind = RelaunchButtonKind;
using Answer = platform::testing::FakeHttpClient::Answer;

// The tests compare these texts with what is on screen, so a match proves that the key was
// translated. The {time} placeholder is filled with local time, as in "Relance possible dès
// 10:10".
constexpr const char* kTranslations = R"({
  "generation_relaunch_retry": "Réessayer",
  "generation_relaunch_relaunch": "Relancer",
  "generation_relaunch_available_at": "Relance possible dès {time}",
  "generation_relaunch_empty_sheet": "Fiche vide",
  "sheet_content_podcast_generation_request_failed_alert": "Échec de la demande"
})";

// 2 June 2025 in Paris (UTC+2): the screen opens at 09:58.
tk::DateTime paris(int hour, int minute, int second = 0, int millisecond = 0) {
  // Builds the instant in UTC by taking off the two hours of summer time, so paris(9, 58) is 07:58
  // UTC. The hour must be at least 2, or the subtraction goes below zero.
  return tk::DateTime::utc(2025, 6, 2, hour - 2, minute, second).add(std::chrono::milliseconds(millisecond));
}
// Goes through UTC, so a local and a UTC value of the same instant give the same string and
// failures stay readable.
std::string iso(const tk::DateTime& t) { return t.toUtc().toIso8601String(); }

// The widget tester's loop runs everything: it is made after the fixture's
// and is the current one while the test runs, so the managers, the scripted
// transport and the timers all live on it and on its clock.
class RelaunchViewTest : public testing::SheetsManagerFixture, public ::testing::WithParamInterface<tk::ThemeMode> {
 protected:
  // Fixes the local zone for as long as the fixture lives, so the times shown do not depend on the
  // zone of the machine that runs the tests.
  tk::LocalZone::Override zone{"Europe/Paris"};
  // The app is pumped once and listens to this notifier. Setting a new value swaps the page while
  // the app around it, with its managers, stays.
  tk::ValueNotifier<tk::WidgetPtr> screen{tk::WidgetPtr(tk::SizedBox({}))};
  bool appShown = false;
  WidgetTester tester;
  std::shared_ptr<ReviewSheetsManager> sheets;
  std::shared_ptr<SheetRealtimeManager> realtime;
  std::shared_ptr<tk::Localizations> l10n;
  // Keeps the controller of every stream opened, by sheet id. Opening a sheet's stream again adds
  // another one to its list.
  std::map<std::int64_t, std::vector<tk::StreamController<platform::supabase::Rows>>> streams;
  // While true, opening a realtime stream throws, before any controller is stored.
  bool realtimeDown = false;
  // The relaunch screen is given a pointer to this list and adds one future per press, so
  // outcomes[1] belongs to the second press.
  std::vector<tk::Future<RelaunchOutcome>> outcomes;

  void SetUp() override {
    // The fixture and the widget tester each have a clock. Both are set to 09:58 before the
    // managers are made, so that they agree on what is already past.
    const auto start = tk::Clock::WallTime(std::chrono::duration_cast<tk::Clock::WallTime::duration>(
        paris(9, 58).instant().time_since_epoch()));
    clock.setWallTime(start);
    tester.clock().setWallTime(start);
    signIn("access-1", 24 * 3600);
    sheets = makeManager();
    realtime = SheetRealtimeManager::create(sheets, [this](std::int64_t id) {
      if (realtimeDown) throw std::runtime_error("realtime unreachable");
      streams[id].emplace_back();
      return streams[id].back().stream();
    });
    l10n = tk::Localizations::create(
        {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
        std::make_shared<tk::InMemoryTranslationLoader>(std::map<std::string, std::string>{{"fr-FR", kTranslations}}),
        std::make_shared<tk::InMemoryPreferencesStore>());
    tester.setLocales({tk::Locale("fr", "FR")});
    // The future is ignored because idle() below runs the loop, which loads the translations
    // before the first page is shown.
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    tester.idle();
  }

  // Loads one sheet through the real fetch, so the manager holds it as it would in the app. The
  // answer has to be queued before the fetch, and the log is cleared afterwards so that tests
  // count only the requests made later.
  void hold(const ReviewSheet& sheet) {
    http->enqueue(Answer::json(200, nlohmann::json(Json::array({sheet.toJson()}))));
    auto loaded = sheets->fetchSheets();
    tester.idle();
    ASSERT_TRUE(loaded.isDone());
    loaded.get();
    http->clearLog();
  }
  const ReviewSheet& held() const { return sheets->sheets().at(0); }

  // Shows `page`; once the app is up, as a rebuild of the page's parent.
  void pump(tk::WidgetPtr page) {
    // Set before the first pump, so that the app opens directly on this page. Later calls only
    // need a frame to deliver the change.
    screen.setValue(std::move(page));
    if (appShown) {
      tester.pump();
      return;
    }
    appShown = true;
    tester.pumpWidget(testing::relaunchTestApp(GetParam(), sheets, realtime, l10n, screen));
  }
  // Counts the relaunch requests since the log was last cleared, which hold() does.
  std::size_t proxied() const { return requestsTo("api-proxy").size(); }
};

// Content running until 10:00, memo cards until 10:05, both started at 09:50.
ReviewSheet twoRunningGenerations(const std::string& memoCardsSuspect = "2025-06-02T08:05:00.000Z") {
  // The first status is the content's and the last the memo cards'. The times are UTC, two hours
  // behind Paris, and the parameter moves only the second deadline.
  return testing::relaunchSheet(
      {.status = {CS::inProgress, CS::done, CS::done, CS::inProgress},
       .times = {.content = testing::entry("2025-06-02T07:50:00.000Z", "2025-06-02T08:00:00.000Z"),
                 .memoCards = testing::entry("2025-06-02T07:50:00.000Z", memoCardsSuspect)}});
}

// A screen that shows the relaunch button of each of its generations that has one.
struct ClockProbe {
  // One entry per run of the builder: builds has the local time of the run, and kinds has the
  // button kind of each generation, content first and memo cards second.
  std::vector<tk::DateTime> builds;
  std::vector<std::vector<std::optional<Kind>>> kinds;

  tk::WidgetPtr screen(const ReviewSheet& sheet) {
    // Both lookups are dereferenced unchecked, so the sheet must yield a tracked generation for
    // either target, even when neither is running.
    std::vector<TrackedGeneration> generations{*trackedGeneration(sheet, RelaunchTarget::sheet()),
                                               *trackedGeneration(sheet, RelaunchTarget::memoCards())};
    // The generations are captured by value but the probe by pointer, so the probe has to outlive
    // every rebuild of the screen.
    return RelaunchButtonKindBuilder(
        {.generations = generations,
         .builder = [this, generations](tk::BuildContext&, const RelaunchButtonKindLookup& kindOf) {
           builds.push_back(tk::EventLoop::current().clock().nowLocal());
           tk::WidgetList buttons;
           kinds.emplace_back();
           for (const auto& g : generations) {
             // Records the kind even when it is empty, so the list keeps one entry per generation,
             // while a button is added only for a kind that is set.
             kinds.back().push_back(kindOf(g));
             if (auto kind = kindOf(g)) buttons.push_back(GenerationRelaunchButton({.kind = *kind, .onPressed = [] {}}));
           }
           return tk::WidgetPtr(tk::Column(std::move(buttons)));
         }});
  }
};

TEST_P(RelaunchViewTest, TheClockRebuildsJustAfterEachSuspectTimeAndKeepsOneTimer) {
  hold(twoRunningGenerations());
  ClockProbe probe;
  pump(probe.screen(held()));
  // The reference stays good through the pumps below, because each one updates the same widget in
  // place and keeps its state.
  auto& clockState = tester.state<RelaunchClockBuilderState>(find::byType<RelaunchClockBuilder>());
  ASSERT_EQ(probe.builds.size(), 1U);
  EXPECT_THAT(probe.kinds.back(), ElementsAre(std::nullopt, std::nullopt));
  ASSERT_TRUE(clockState.scheduledAt());
  // Of the two deadlines, 10:00 and 10:05, the clock waits for the nearer one.
  EXPECT_EQ(iso(*clockState.scheduledAt()), iso(paris(10, 0)));
  EXPECT_EQ(clockState.timersStarted(), 1U);

  // A parent rebuild at 09:58:30 finds the same next check: the timer stays.
  tester.pump(std::chrono::seconds(30));
  pump(probe.screen(held()));
  EXPECT_EQ(probe.builds.size(), 2U);
  // The count of started timers shows that the timer was kept; a pending timer alone could also be
  // a new one.
  EXPECT_EQ(clockState.timersStarted(), 1U);
  EXPECT_TRUE(clockState.hasPendingTimer());

  // Nothing until 10:00:00.200, then the content reads as stuck and shows its button.
  tester.pump(paris(10, 0, 0, 199).difference(paris(9, 58, 30)));
  EXPECT_EQ(probe.builds.size(), 2U);
  EXPECT_THAT(find::byType<GenerationRelaunchButton>(), tk::testing::findsNothing());
  tester.pump(std::chrono::milliseconds(1));
  ASSERT_EQ(probe.builds.size(), 3U);
  EXPECT_EQ(iso(probe.builds.back()), iso(paris(10, 0, 0, 200)));
  EXPECT_THAT(probe.kinds.back(), ElementsAre(Kind::stuck, std::nullopt));
  EXPECT_EQ(tester.widget<GenerationRelaunchButton>(find::byType<GenerationRelaunchButton>()).options().kind,
            Kind::stuck);
  // With 10:00 behind it, the clock moves on to the memo cards' deadline and starts its second
  // timer.
  EXPECT_EQ(iso(*clockState.scheduledAt()), iso(paris(10, 5)));
  EXPECT_EQ(clockState.timersStarted(), 2U);

  // Another next time replaces the timer; no running generation leaves none.
  pump(probe.screen(twoRunningGenerations("2025-06-02T08:07:00.000Z")));
  EXPECT_EQ(iso(*clockState.scheduledAt()), iso(paris(10, 7)));
  EXPECT_EQ(clockState.timersStarted(), 3U);
  pump(probe.screen(testing::relaunchSheet({})));
  EXPECT_FALSE(clockState.scheduledAt());
  EXPECT_FALSE(clockState.hasPendingTimer());
  EXPECT_THAT(probe.kinds.back(), ElementsAre(std::nullopt, std::nullopt));
}

TEST_P(RelaunchViewTest, ClosingTheScreenCancelsItsTimer) {
  hold(twoRunningGenerations());
  ClockProbe probe;
  pump(probe.screen(held()));
  // Shares ownership of the state so that it can still be asked about its timer after the screen
  // has gone; a plain reference would dangle.
  auto clockState = std::static_pointer_cast<RelaunchClockBuilderState>(
      tester.state<RelaunchClockBuilderState>(find::byType<RelaunchClockBuilder>()).shared_from_this());
  ASSERT_TRUE(clockState->hasPendingTimer());
  pump(tk::SizedBox({}));
  EXPECT_FALSE(clockState->hasPendingTimer());
  // Runs from 09:58 to 10:08, past both deadlines, so a timer left behind would have caused a
  // second build.
  tester.pump(std::chrono::minutes(10));
  EXPECT_EQ(probe.builds.size(), 1U);
}

TEST_P(RelaunchViewTest, AFailedGenerationShowsARedRetryAndAStuckOneThePrimaryRelaunch) {
  for (const auto kind : {Kind::failed, Kind::stuck}) {
    SCOPED_TRACE(enumName(kind));
    pump(GenerationRelaunchButton({.kind = kind, .height = 36, .fontSize = 14, .isExpanded = false}));
    const auto& button = tester.widget<ClassicButton>(find::byType<ClassicButton>()).options();
    EXPECT_EQ(button.type, ClassicButtonType::primary);
    // The button receives the key and translates it itself, so the key is checked here and the
    // visible text on the next line.
    EXPECT_EQ(button.text, kind == Kind::failed ? "generation_relaunch_retry" : "generation_relaunch_relaunch");
    EXPECT_TRUE(find::byText(kind == Kind::failed ? "Réessayer" : "Relancer").evaluate().size() == 1);
    EXPECT_FALSE(button.isLoading);
    EXPECT_TRUE(button.isEnabled);
    EXPECT_FALSE(button.isExpanded);
    EXPECT_EQ(button.height, 36);
    EXPECT_EQ(button.fontSize, 14);
    // Unlike the height and font size, the padding and border width were not passed in: they are
    // set by the relaunch button.
    EXPECT_EQ(button.horizontalPadding, 14);
    EXPECT_EQ(button.borderWidth, 1);
    if (kind == Kind::failed) {
      // Both kinds are of the primary type. A failed one replaces three colours to turn red, while
      // a stuck one leaves them unset and so keeps the colours of the type.
      EXPECT_EQ(button.backgroundColor, tk::Color(0xFFEC4726));
      EXPECT_EQ(button.borderColor, tk::Color(0xFFEC4726));
      EXPECT_EQ(button.textColor, tk::Color(0xFFFFFFFF));
    } else {
      EXPECT_FALSE(button.backgroundColor);
      EXPECT_FALSE(button.borderColor);
      EXPECT_FALSE(button.textColor);
    }
  }
}

// The content of sheet 12 failed; the screen's button is "retry".
struct ActionCase {
  std::string name;
  std::optional<Answer> answer;  // none: no request goes out
  RelaunchTarget target = RelaunchTarget::sheet();
  // An empty value makes the sheet one without content, which blocks the memo cards before any
  // request is sent.
  std::optional<std::string> content = std::string("## Chapitre 1\nTexte");
  RelaunchOutcome outcome;
  std::vector<std::string> events;
  std::vector<testing::ShownBanner> banners;
};

TEST_P(RelaunchViewTest, EachOutcomeLogsItsEventsAndShowsItsBanner) {
  // The times are converted on the way: suspect_at 08:10 UTC becomes 10:10 in the outcome and in
  // the banner. Only a refusal that gives a time is shown as information; the others are errors.
  // The empty sheet logs the request event as well, although nothing is sent.
  const std::vector<ActionCase> cases{
      {"sent", Answer::json(200, {{"success", true}}), RelaunchTarget::sheet(), "## Chapitre 1\nTexte",
       RelaunchSent{}, {"generation_relaunch_requested"}, {}},
      {"refused with a time",
       Answer::json(409, {{"error", "generation_in_progress"}, {"suspect_at", "2025-06-02T08:10:00.000Z"}}),
       RelaunchTarget::sheet(), "## Chapitre 1\nTexte",
       RelaunchBlocked{RelaunchBlockedReason::inProgress, paris(10, 10)},
       {"generation_relaunch_requested", "generation_relaunch_blocked"},
       {{"Relance possible dès 10:10", BannerType::info}}},
      {"refused", Answer::json(500, nlohmann::json::object()), RelaunchTarget::sheet(), "## Chapitre 1\nTexte",
       RelaunchBlocked{RelaunchBlockedReason::requestFailed, std::nullopt},
       {"generation_relaunch_requested", "generation_relaunch_blocked"},
       {{"Échec de la demande", BannerType::error}}},
      {"empty sheet", std::nullopt, RelaunchTarget::memoCards(), std::nullopt,
       RelaunchBlocked{RelaunchBlockedReason::emptySheet, std::nullopt},
       {"generation_relaunch_requested", "generation_relaunch_blocked"}, {{"Fiche vide", BannerType::error}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all the cases, so events and outcomes of the previous one are
    // removed first.
    analytics.analytics->clear();
    outcomes.clear();
    // Both the content and the memo cards have failed, so whichever target the case uses has a
    // button to press.
    hold(testing::relaunchSheet({.status = {CS::failed, CS::done, CS::done, CS::failed}, .content = c.content}));
    // Queued after hold(), whose fetch would otherwise take this answer for its own.
    if (c.answer) http->enqueue(*c.answer);
    const auto generation = *trackedGeneration(held(), c.target);
    pump(testing::RelaunchScreen({.generation = generation,
                                  .emptySheetMessageKey = "generation_relaunch_empty_sheet",
                                  .outcomes = &outcomes}));
    tester.tap(find::byType<GenerationRelaunchButton>());
    tester.pump();
    ASSERT_EQ(outcomes.size(), 1U);
    ASSERT_TRUE(outcomes[0].isDone());
    EXPECT_EQ(outcomes[0].get(), c.outcome);
    // Shows that the empty sheet was stopped on the device and that the other cases sent exactly
    // one request.
    EXPECT_EQ(proxied(), c.answer ? 1U : 0U);
    std::vector<std::string> names;
    for (const auto& [name, properties] : testing::loggedEvents(analytics)) {
      names.push_back(name);
      // Every event must name the sheet and the generation type, whatever the outcome.
      EXPECT_EQ(properties["sheet_id"], 12);
      EXPECT_EQ(properties["type"], std::string(key(generation.type)));
    }
    EXPECT_EQ(names, c.events);
    EXPECT_EQ(testing::shownBanners(tester), c.banners);
    EXPECT_THAT(analytics.errors(), IsEmpty());
    // Without this wait the banner would still be up and would be counted in the next case.
    tester.pump(std::chrono::seconds(5));  // the banner goes
    http->clearLog();
  }
}

TEST_P(RelaunchViewTest, ASecondPressWhileTheFirstRunsIsIgnoredSilently) {
  hold(testing::relaunchSheet({.status = {CS::failed, CS::done, CS::done, CS::done}}));
  // Holds back the answer, so the first relaunch is still running when the second press comes.
  http->deferNext();
  pump(testing::RelaunchScreen({.generation = *trackedGeneration(held(), RelaunchTarget::sheet()), .outcomes = &outcomes}));
  tester.tap(find::byType<GenerationRelaunchButton>());
  // No frame is pumped between the taps, so the second one meets the button as it was before the
  // first press. Ignoring it is therefore up to the action and not to a disabled button.
  tester.tap(find::byType<GenerationRelaunchButton>());
  tester.pump();
  ASSERT_EQ(outcomes.size(), 2U);
  // The second press is answered while the first still waits for the backend.
  EXPECT_EQ(outcomes[1].get(), RelaunchOutcome(RelaunchIgnored{}));
  http->pendingExchange()->respond(Answer::json(200, {{"success", true}}));
  tester.pump();
  EXPECT_EQ(outcomes[0].get(), RelaunchOutcome(RelaunchSent{}));
  EXPECT_EQ(proxied(), 1U);
  // The ignored press adds no event of its own, so a single request event remains.
  EXPECT_EQ(analytics.analytics->eventNames(), std::vector<std::string>{"generation_relaunch_requested"});
  // An accepted relaunch opens the realtime stream of the sheet, to follow the new generation.
  EXPECT_TRUE(realtime->isListening(12));
  EXPECT_THAT(testing::shownBanners(tester), IsEmpty());
}

TEST_P(RelaunchViewTest, AScreenClosedBeforeTheAnswerLogsTheEventsAndShowsNothing) {
  hold(testing::relaunchSheet({.status = {CS::failed, CS::done, CS::done, CS::done}}));
  http->deferNext();
  pump(testing::RelaunchScreen({.generation = *trackedGeneration(held(), RelaunchTarget::sheet()), .outcomes = &outcomes}));
  tester.tap(find::byType<GenerationRelaunchButton>());
  tester.pump();
  // Takes the screen away after the request has left and before its answer, so the action ends
  // with no page to show a banner on.
  pump(tk::SizedBox({}));
  http->pendingExchange()->respond(
      Answer::json(409, {{"error", "generation_in_progress"}, {"suspect_at", "2025-06-02T08:10:00.000Z"}}));
  tester.pump();
  ASSERT_TRUE(outcomes.at(0).isDone());
  // The future still completes with the full outcome, and the events are logged, since neither
  // depends on the screen.
  EXPECT_EQ(outcomes[0].get(), RelaunchOutcome(RelaunchBlocked{RelaunchBlockedReason::inProgress, paris(10, 10)}));
  EXPECT_EQ(analytics.analytics->eventNames(),
            (std::vector<std::string>{"generation_relaunch_requested", "generation_relaunch_blocked"}));
  EXPECT_THAT(testing::shownBanners(tester), IsEmpty());
}

TEST_P(RelaunchViewTest, ARelaunchThatThrowsIsRecordedAndAnsweredAsAFailedRequest) {
  hold(testing::relaunchSheet({.status = {CS::failed, CS::done, CS::done, CS::done}}));
  realtimeDown = true;  // the follow-up cannot start: the relaunch throws
  // The backend accepts the request, so the failure comes only from the step after it.
  http->enqueue(Answer::json(200, {{"success", true}}));
  pump(testing::RelaunchScreen({.generation = *trackedGeneration(held(), RelaunchTarget::sheet()), .outcomes = &outcomes}));
  tester.tap(find::byType<GenerationRelaunchButton>());
  tester.pump();
  ASSERT_TRUE(outcomes.at(0).isDone());
  // The exception must be turned into an ordinary outcome; a future holding an error would throw
  // from get() below.
  ASSERT_FALSE(outcomes[0].hasError());
  EXPECT_EQ(outcomes[0].get(), RelaunchOutcome(RelaunchBlocked{RelaunchBlockedReason::requestFailed, std::nullopt}));
  // The recorded text is a fixed prefix followed by the message of the exception thrown in SetUp's
  // stream opener.
  EXPECT_THAT(analytics.errors(), ElementsAre("Generation relaunch failed: realtime unreachable"));
  const auto events = testing::loggedEvents(analytics);
  ASSERT_EQ(events.size(), 2U);
  EXPECT_EQ(events[1].first, "generation_relaunch_blocked");
  EXPECT_EQ(events[1].second["reason"], "request_failed");
  EXPECT_EQ(testing::shownBanners(tester),
            (std::vector<testing::ShownBanner>{{"Échec de la demande", BannerType::error}}));
  // Nothing was left uncaught for the widget tester to report, so the exception was handled
  // entirely within the action.
  EXPECT_EQ(tester.takeException(), nullptr);
}

// The fixture gets its parameter from WithParamInterface, as its base class is an ordinary
// fixture; the suite is instantiated in the same way as one based on TestWithParam.
INSTANTIATE_TEST_SUITE_P(Themes, RelaunchViewTest, testing::kLightAndDark, testing::themeModeName);

}  // namespace quorvel::generation_relaunch_test
