/*
 * Drives the timeline provider through its public requests, then checks the shared environment and
 * the list of widgets. A snapshot written to a store on disk is read by the provider, which makes
 * one entry for each moment at which the display may change and computes a separate state for it.
 * In the fixture, useZone has to run before a request, because it creates the environment and the
 * provider. The sample and the calendar are shared and keep their first values, whereas the stored
 * snapshot is read again at each request.
 */
#include "extension/study_timeline_provider.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "extension/quorvel_widgets_bundle.hpp"
#include "extension/test/test_support.hpp"

namespace widgets {
namespace {

using testing::wallTime;

// A provider over a fresh store, its shared values created in `zone`.
class TimelineTest : public ::testing::Test {
 protected:
  // emplace ends the previous override before it starts the new one. Environment and provider are
  // then rebuilt, because an environment keeps the calendar it has made and would go on using the
  // earlier zone.
  void useZone(const std::string& zone) {
    _zone.emplace(zone);
    _environment = std::make_shared<const WidgetsEnvironment>(
        WidgetsEnvironment::Settings{_directory.path(), "group.test", {"nl-NL", "en"}});
    _provider = std::make_shared<StudyTimelineProvider>(_environment);
  }

  // Directory and suite name must equal those given to the environment in useZone, or the provider
  // would look into a different store. A failed ASSERT here leaves only this helper, not the
  // calling test.
  void writeSnapshot(const StudySnapshot& snapshot) {
    ASSERT_TRUE(ios::UserDefaults::suite(_directory.path(), "group.test")->setString(kSnapshotKey, snapshot.encode()));
  }

  // The callback writes to a local captured by reference, which is read as soon as getTimeline
  // returns. This works only while the provider calls back before returning; a later call would
  // find the local gone.
  ios::Timeline<StudyEntry> timelineAt(const tk::DateTime& now) {
    std::optional<ios::Timeline<StudyEntry>> received;
    _provider->getTimeline({ios::WidgetFamily::systemSmall, false, now},
                           [&](ios::Timeline<StudyEntry> timeline) { received = std::move(timeline); });
    return *received;
  }

  // Uses the same immediate callback as timelineAt. isPreview marks a request from the widget
  // gallery, where the sample may stand in for absent data.
  StudyEntry snapshotAt(const tk::DateTime& now, bool isPreview) {
    std::optional<StudyEntry> received;
    _provider->getSnapshot({ios::WidgetFamily::systemMedium, isPreview, now},
                           [&](StudyEntry entry) { received = std::move(entry); });
    return *received;
  }

  static std::vector<tk::DateTime> datesOf(const ios::Timeline<StudyEntry>& timeline) {
    std::vector<tk::DateTime> dates;
    for (const auto& entry : timeline.entries) dates.push_back(entry.date);
    return dates;
  }

  // Members are destroyed in reverse order: provider and environment go first, then the zone
  // override, then the directory their store lives in.
  testing::TemporaryDirectory _directory;
  std::optional<tk::LocalZone::Override> _zone;
  std::shared_ptr<const WidgetsEnvironment> _environment;
  std::shared_ptr<StudyTimelineProvider> _provider;
};

// dates are the expected entry moments in order; the last one is also the expected reload moment.
struct TimelineCase {
  std::string zone;
  tk::DateTime now;
  std::vector<tk::DateTime> dates;
};

TEST_F(TimelineTest, EntriesFallOnNowEveningsAndMidnightsAndTheReloadOnTheDayAfterTomorrow) {
  const std::string paris = "Europe/Paris";
  const std::string havana = "America/Havana";
  // The moments are now, 18:00 today if still ahead, the next start of a day, 18:00 on that day
  // and the start of the day after. At 17:59 this makes five entries. At exactly 18:00 it makes
  // four, because now already is the evening moment and must not appear twice.
  const std::vector<TimelineCase> cases{
      {paris,
       wallTime(paris, 2025, 3, 27, 17, 59),
       {wallTime(paris, 2025, 3, 27, 17, 59), wallTime(paris, 2025, 3, 27, 18), wallTime(paris, 2025, 3, 28),
        wallTime(paris, 2025, 3, 28, 18), wallTime(paris, 2025, 3, 29)}},
      {paris,
       wallTime(paris, 2025, 3, 27, 18),
       {wallTime(paris, 2025, 3, 27, 18), wallTime(paris, 2025, 3, 28), wallTime(paris, 2025, 3, 28, 18),
        wallTime(paris, 2025, 3, 29)}},
      // Across the spring change: tomorrow has 23 hours.
      {paris,
       wallTime(paris, 2025, 3, 29, 23, 0),
       {wallTime(paris, 2025, 3, 29, 23), wallTime(paris, 2025, 3, 30), wallTime(paris, 2025, 3, 30, 18),
        wallTime(paris, 2025, 3, 31)}},
      // Tomorrow starts at 01:00: there is no midnight on 9 March in Havana.
      {havana,
       wallTime(havana, 2025, 3, 8, 10),
       {wallTime(havana, 2025, 3, 8, 10), wallTime(havana, 2025, 3, 8, 18), tk::DateTime::utc(2025, 3, 9, 5),
        tk::DateTime::utc(2025, 3, 9, 22), wallTime(havana, 2025, 3, 10)}},
      // A request on that very day, at its first moment, which is 01:00.
      {havana,
       tk::DateTime::utc(2025, 3, 9, 5),
       {tk::DateTime::utc(2025, 3, 9, 5), tk::DateTime::utc(2025, 3, 9, 22), wallTime(havana, 2025, 3, 10),
        wallTime(havana, 2025, 3, 10, 18), wallTime(havana, 2025, 3, 11)}},
  };
  for (const auto& c : cases) {
    // A new environment for each case, since consecutive cases may differ in zone.
    useZone(c.zone);
    const auto timeline = timelineAt(c.now);
    EXPECT_EQ(datesOf(timeline), c.dates) << c.zone << " " << c.now;
    EXPECT_EQ(timeline.policy, ios::TimelineReloadPolicy::after(c.dates.back())) << c.zone << " " << c.now;
  }
}

TEST_F(TimelineTest, EachEntrysStateIsComputedForItsOwnMoment) {
  useZone("Europe/Paris");
  // Thursday; studied today.
  writeSnapshot({"en", "Ana", 7, "2025-03-27", "2025-03-24", {true, true, true, true}, {10, 20, 30, 40}, 3});
  const auto timeline = timelineAt(wallTime("Europe/Paris", 2025, 3, 27, 10));
  ASSERT_EQ(timeline.entries.size(), 5U);
  // Each row holds status, streak, day index and hour. One snapshot, last active on the 27th,
  // serves all five entries: done on the 27th, atRisk on the 28th and lost with 0 at the start of
  // the 29th. Computing the state once for the request would show done throughout.
  const std::vector<std::tuple<StreakStatus, std::int64_t, int, int>> expected{
      {StreakStatus::done, 7, 3, 10},   {StreakStatus::done, 7, 3, 18}, {StreakStatus::atRisk, 7, 4, 0},
      {StreakStatus::atRisk, 7, 4, 18}, {StreakStatus::lost, 0, 5, 0},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& state = timeline.entries[i].state;
    EXPECT_EQ(state.status, std::get<0>(expected[i])) << i;
    EXPECT_EQ(state.streak, std::get<1>(expected[i])) << i;
    EXPECT_EQ(state.todayIndex, std::get<2>(expected[i])) << i;
    EXPECT_EQ(state.hour, std::get<3>(expected[i])) << i;
  }
}

TEST_F(TimelineTest, TheMondayEntryOfASundayRequestShowsANewEmptyWeek) {
  useZone("Europe/Paris");
  writeSnapshot({"en",
                 "Ana",
                 7,
                 "2025-03-30",
                 "2025-03-24",
                 {true, true, true, true, true, true, true},
                 {1, 2, 3, 4, 5, 6, 7},
                 3});
  const auto timeline = timelineAt(wallTime("Europe/Paris", 2025, 3, 30, 9));
  // The first entry still lies in the snapshot's week, so Sunday, index 6, shows its 7 minutes.
  EXPECT_EQ(timeline.entries[0].state.minutes[6], 7);
  // The entries are Sunday 09:00, Sunday 18:00 and Monday 00:00, so index 2 is the first one in
  // the new week. Sunday is then yesterday, which makes the status atRisk.
  const auto& monday = timeline.entries[2].state;
  EXPECT_EQ(monday.todayIndex, 0);
  EXPECT_EQ(monday.minutes, (std::array<std::int64_t, 7>{}));
  EXPECT_EQ(monday.activeDays, (std::array<bool, 7>{}));
  EXPECT_EQ(monday.status, StreakStatus::atRisk);
}

TEST_F(TimelineTest, WithoutASnapshotEntriesAreEmptyWhileTheGalleryAndPlaceholderShowTheSample) {
  useZone("Europe/Paris");
  const auto now = wallTime("Europe/Paris", 2025, 3, 27, 10);
  for (const auto& entry : timelineAt(now).entries) {
    EXPECT_EQ(entry.state.status, StreakStatus::empty);
    EXPECT_EQ(entry.state.strings.today, "Vandaag") << "the device's first language";
  }
  // Outside the gallery the sample must not appear, or users would see invented numbers as their
  // own.
  EXPECT_EQ(snapshotAt(now, false).state.status, StreakStatus::empty);

  const auto gallery = snapshotAt(now, true);
  EXPECT_EQ(gallery.state.status, StreakStatus::done);
  EXPECT_EQ(gallery.state.streak, 12);
  EXPECT_EQ(gallery.state.firstName, "Ivrelle");
  // 2025-03-27 is a Thursday, index 3: the sample has minutes up to that day and zeros for the
  // days still to come.
  EXPECT_EQ(gallery.state.minutes, (std::array<std::int64_t, 7>{25, 40, 18, 32, 0, 0, 0}));
  EXPECT_EQ(gallery.state.strings.today, "Vandaag");

  const auto placeholder = _provider->placeholder({ios::WidgetFamily::systemSmall, false, now});
  EXPECT_EQ(placeholder.date, now);
  EXPECT_EQ(placeholder.state.sheetCount, 14);

  // The sample keeps the days of its first use.
  const auto nextWeek = now.add(std::chrono::hours{24 * 7});
  // The gallery request above already created the sample for the 27th, so asking a week later
  // returns those same days instead of new ones.
  EXPECT_EQ(_environment->sample(nextWeek).lastActiveDay, "2025-03-27");
}

TEST_F(TimelineTest, StoreChangesShowAtTheNextRequest) {
  useZone("UTC");
  const auto now = tk::DateTime::utc(2025, 3, 27, 10);
  // This first request finds no snapshot, and that result must not be remembered for the requests
  // that follow.
  EXPECT_EQ(snapshotAt(now, false).state.status, StreakStatus::empty);
  writeSnapshot({"en", "Ana", 2, "2025-03-26", "2025-03-24", {}, {}, 0});
  EXPECT_EQ(snapshotAt(now, false).state.status, StreakStatus::atRisk);
  EXPECT_EQ(snapshotAt(now, true).state.firstName, "Ana") << "the gallery prefers real data";
}

}  // namespace
}  // namespace widgets

namespace widgets {
namespace {

TEST(WidgetsEnvironment, ConcurrentFirstCallersGetTheSameSharedValues) {
  // Declared before the environment, so the override is still in force while the environment is
  // used and when it is destroyed.
  const tk::LocalZone::Override zone{"Asia/Tokyo"};
  const WidgetsEnvironment environment{{"/nonexistent", "group.test", {}}};
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes to its own element and no vector is
  // reallocated meanwhile.
  std::vector<const StudyCalendar*> calendars(4);
  std::vector<const StudySnapshot*> samples(4);
  for (std::size_t i = 0; i < 4; ++i) {
    // i is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, i] {
      calendars[i] = &environment.studyCalendar();
      // Each thread asks for a different day, 27 to 30 March. Whichever comes first settles the
      // sample, and the others must get that same object.
      samples[i] = &environment.sample(tk::DateTime::utc(2025, 3, 27 + static_cast<int>(i), 12));
    });
  }
  // The results may be read only after the joins; reading them earlier would race with the writing
  // threads.
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 1; i < 4; ++i) {
    // Addresses are compared, not contents: two equal calendars made by different threads would
    // fail here.
    EXPECT_EQ(calendars[i], calendars[0]);
    EXPECT_EQ(samples[i], samples[0]);
  }
  EXPECT_EQ(calendars[0]->zone()->name(), "Asia/Tokyo");
  EXPECT_EQ(samples[0]->lang, "fr") << "no preferred language";
  EXPECT_EQ(environment.sharedDefaults()->integer("anything"), 0) << "a missing store reads as empty";
}

TEST(QuorvelWidgetsBundle, ListsItsWidgetsInOrderNamedInTheDevicesLanguage) {
  const auto environment =
      std::make_shared<const WidgetsEnvironment>(WidgetsEnvironment::Settings{"/nonexistent", "group.test", {"de-CH"}});
  const auto bundle = QuorvelWidgetsBundle::body(environment);
  ASSERT_EQ(bundle.widgets.size(), 3U);
  // std::get throws if the entry holds another kind of configuration, so the order and the type of
  // each widget are checked together.
  const auto& streak = std::get<ios::StaticConfiguration>(bundle.widgets[0]);
  const auto& time = std::get<ios::StaticConfiguration>(bundle.widgets[1]);
  // WidgetKit identifies a widget by its kind string, so it stays the same in every language while
  // the name and the description are translated.
  EXPECT_EQ(streak.kind(), "QuorvelStudyStreak");
  EXPECT_EQ(streak.displayName(), "Lernserie");
  EXPECT_EQ(streak.supportedFamilies(),
            (std::vector<ios::WidgetFamily>{
                ios::WidgetFamily::systemSmall, ios::WidgetFamily::systemMedium, ios::WidgetFamily::accessoryCircular,
                ios::WidgetFamily::accessoryRectangular, ios::WidgetFamily::accessoryInline}));
  EXPECT_EQ(time.kind(), "QuorvelStudyTime");
  EXPECT_EQ(time.description(), "Deine Lernminuten an jedem Tag dieser Woche.");
  EXPECT_EQ(time.supportedFamilies(),
            (std::vector<ios::WidgetFamily>{ios::WidgetFamily::systemSmall, ios::WidgetFamily::systemMedium}));
  EXPECT_EQ(std::get<ios::ActivityConfiguration>(bundle.widgets[2]).attributesType(), "LiveActivitiesAppAttributes");
}

}  // namespace
}  // namespace widgets
