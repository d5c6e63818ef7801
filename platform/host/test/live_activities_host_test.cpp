/*
 * Follows live activities from the app's client through the host into the app group's store, and
 * reads them back with the extension's own reader, so both sides must agree on keys and types.
 * Each activity's data lies as one entry per field, under the upper-case id, an underscore and the
 * field's name. An activity has to be created after init with the store's app group; updates,
 * ending and the sweeps then work on what exists. The host also keeps a list of its activities,
 * which the tests compare with the store.
 */
#include "platform/host/live_activities_host.hpp"

#include <cmath>
#include <limits>

#include "extension/focus_activity_content.hpp"
#include "platform/host/home_widget_host.hpp"
#include "platform/host/test/widgets_host_fixture.hpp"
#include "platform/plugins/channel_live_activities.hpp"

namespace platform::host {
namespace {

using tk::EncodableMap;
using tk::EncodableValue;

// The same id in both cases. The tests send the lower-case form and expect the upper-case one in
// answers and keys.
constexpr auto kActivityId = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
constexpr auto kActivityUpperId = "1B4E28BA-2FA1-41D2-883F-0016D3CCA427";
// Digits only, so it reads the same in either case.
constexpr auto kOtherActivityId = "00000000-0000-4000-8000-000000000001";

const auto kSessionStart = tk::DateTime::utc(2025, 3, 27, 9);
const auto kSessionEnd = tk::DateTime::utc(2025, 3, 27, 9, 25);

// Built anew on each call, so a test can change or remove fields without affecting another. The
// dates travel as whole milliseconds since the epoch.
EncodableMap pomodoroData() {
  return {{"kind", "focus"},
          {"mode", "pomodoroData"},
          {"tag", "Pomodoro"},
          {"subtitle", "Session 3 of 4"},
          {"ended", false},
          {"isCountUp", false},
          {"endDate", EncodableValue::int64(kSessionEnd.millisecondsSinceEpoch())},
          {"startDate", EncodableValue::int64(kSessionStart.millisecondsSinceEpoch())},
          {"sessionIndex", 2},
          {"sessionTotal", 4}};
}

// The parsed id is dereferenced unchecked, so the text must be a valid UUID.
widgets::LiveActivitiesAppAttributes activityAttributes(const char* id = kActivityUpperId) {
  return widgets::LiveActivitiesAppAttributes{*ios::Uuid::parse(id)};
}

struct LiveActivitiesHostTest : testing::WidgetsHostFixture {
  LiveActivitiesHost host{bridge.host(), store};
  plugins::ChannelLiveActivities client{bridge.app()};

  // Has to run before create(), which is refused otherwise.
  void init() { settle(client.init({.appGroupId = testing::kWidgetsAppGroup})).get(); }
  std::string create(const char* id, EncodableMap data = pomodoroData(),
                     plugins::LiveActivities::CreateOptions options = {}) {
    return settle(client.createActivity(id, std::move(data), options)).get();
  }
  // Reads through the extension's code, so a key the host writes under another name shows up as a
  // missing field.
  [[nodiscard]] widgets::FocusActivityContent content(const char* id = kActivityUpperId) const {
    return widgets::FocusActivityContent::read(&defaults, activityAttributes(id));
  }
};

TEST_F(LiveActivitiesHostTest, OnlyCreationNeedsInitWithTheStoresAppGroup) {
  // The order matters: this call and the wrong group come before any successful init, and neither
  // may leave the host initialized.
  EXPECT_EQ(errorCode(client.createActivity(kActivityId, pomodoroData(), {})), "NOT_INITIALIZED");
  EXPECT_EQ(errorCode(client.init({.appGroupId = "group.someone.else"})), "WRONG_APP_GROUP");
  EXPECT_FALSE(host.isInitialized());
  EXPECT_EQ(errorCode(client.updateActivity(kActivityId, pomodoroData())), "ACTIVITY_NOT_FOUND")
      << "reached without init";
  EXPECT_EQ(errorCode(client.endActivity(kActivityId)), "ACTIVITY_NOT_FOUND");
  // None of the refused calls wrote an entry.
  EXPECT_TRUE(defaults.dictionaryRepresentation().empty());

  init();
  EXPECT_TRUE(host.isInitialized());
  EXPECT_EQ(create(kActivityId), kActivityUpperId);
}

TEST_F(LiveActivitiesHostTest, EntriesLieUnderTheUpperCaseIdInTheirJsonTypes) {
  init();
  // Moves the clock off its starting point, so that a stale date not counted from the moment of
  // creation would show.
  clock.advance(std::chrono::hours{1});
  create(kActivityId, pomodoroData(), {.removeWhenAppIsKilled = true});
  create(kOtherActivityId, pomodoroData(), {.staleIn = std::chrono::minutes{30}});

  const auto stored = defaults.dictionaryRepresentation();
  // The JSON types matter as much as the values: a date stored as a text or a fraction would fail
  // here.
  EXPECT_TRUE(stored.at(std::string{kActivityUpperId} + "_kind").is_string());
  EXPECT_TRUE(stored.at(std::string{kActivityUpperId} + "_ended").is_boolean());
  EXPECT_TRUE(stored.at(std::string{kActivityUpperId} + "_endDate").is_number_integer());
  EXPECT_TRUE(stored.at(std::string{kActivityUpperId} + "_sessionTotal").is_number_integer());
  EXPECT_FALSE(stored.contains(std::string{kActivityId} + "_kind"));

  EXPECT_TRUE(widgets::isFocusActivity(&defaults, activityAttributes()));
  const auto read = content();
  EXPECT_EQ(read.mode, "pomodoroData");
  EXPECT_EQ(read.tag, "Pomodoro");
  EXPECT_EQ(read.subtitle, "Session 3 of 4");
  EXPECT_EQ(read.startDate, kSessionStart);
  EXPECT_EQ(read.endDate, kSessionEnd);
  EXPECT_EQ(read.sessionIndex, 2);
  EXPECT_EQ(read.sessionTotal, 4);

  // The clock has not moved since the creation, so now plus 30 minutes is exactly the date the
  // host worked out.
  const auto staleDate = clock.nowUtc().add(std::chrono::minutes{30});
  EXPECT_EQ(host.activities(), (std::vector<LiveActivitiesHost::Activity>{
                                   {kActivityUpperId, false, true, std::nullopt},
                                   {kOtherActivityId, false, false, staleDate},
                               }));
  // The upper-case spelling names the activity made with the lower-case one, so it counts as a
  // duplicate.
  EXPECT_EQ(errorCode(client.createActivity(kActivityUpperId, pomodoroData(), {})), "ACTIVITY_EXISTS");
}

TEST_F(LiveActivitiesHostTest, UpdatesReplaceTheDataAndAnEndedActivityKeepsItsLastContent) {
  init();
  create(kActivityId);
  auto finished = pomodoroData();
  finished.insertOrAssign("ended", true);
  finished.insertOrAssign("subtitle", "Well done!");
  // One field is left out and another set to null. An update replaces the whole set, so both
  // entries must go and not linger from the first version.
  finished.erase("sessionIndex");
  finished.insertOrAssign("tag", nullptr);
  settle(client.updateActivity(kActivityUpperId, finished)).get();
  EXPECT_TRUE(content().ended);
  EXPECT_EQ(content().subtitle, "Well done!");
  EXPECT_FALSE(defaults.object(std::string{kActivityUpperId} + "_sessionIndex")) << "a key left out goes";
  EXPECT_FALSE(defaults.object(std::string{kActivityUpperId} + "_tag")) << "so does a null one";

  settle(client.endActivity(kActivityId)).get();
  // Ending twice is no error. The entry stays in the host's list, which is why the update after it
  // answers ACTIVITY_ENDED and not ACTIVITY_NOT_FOUND.
  settle(client.endActivity(kActivityId)).get();
  EXPECT_EQ(errorCode(client.updateActivity(kActivityId, pomodoroData())), "ACTIVITY_ENDED");
  EXPECT_EQ(content().subtitle, "Well done!") << "still shown as it ended";
  EXPECT_TRUE(widgets::isFocusActivity(&defaults, activityAttributes()));
  EXPECT_TRUE(host.activities().at(0).ended);
}

TEST_F(LiveActivitiesHostTest, EndAllRemovesEveryActivitysEntriesAndNothingElse) {
  init();
  create(kActivityId);
  // One activity has ended and the other still runs: the sweep must take both.
  settle(client.endActivity(kActivityId)).get();
  create(kOtherActivityId);
  // Left by an earlier run, and keys that belong to no activity.
  const std::string earlier = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  // The host never created this one in this run, so it can be recognised by the shape of its key
  // alone. The lower-case twin below does not have that shape and stays.
  ASSERT_TRUE(defaults.setString(earlier + "_kind", "focus"));
  ASSERT_TRUE(defaults.setString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f_kind", "focus"));
  ASSERT_TRUE(defaults.setString(std::string{HomeWidgetHost::kSnapshotKey}, "{}"));

  settle(client.endAllActivities()).get();
  // Compares the whole store, so a leftover entry fails as surely as a missing one.
  EXPECT_EQ(defaults.dictionaryRepresentation(),
            (nlohmann::json{{"e621e1f8-c36c-495a-93fc-0c247a3e6e5f_kind", "focus"}, {"home_widget_snapshot", "{}"}}));
  EXPECT_TRUE(host.activities().empty());
  EXPECT_EQ(errorCode(client.updateActivity(kOtherActivityId, pomodoroData())), "ACTIVITY_NOT_FOUND");
}

TEST_F(LiveActivitiesHostTest, TerminationRemovesOnlyTheActivitiesMadeToGoWithTheApp) {
  init();
  create(kActivityId, pomodoroData(), {.removeWhenAppIsKilled = true});
  create(kOtherActivityId);
  // Called on the host directly, not over the channel, as the end of the app is no request from
  // the client.
  host.appWillTerminate();
  EXPECT_FALSE(widgets::isFocusActivity(&defaults, activityAttributes()));
  EXPECT_TRUE(widgets::isFocusActivity(&defaults, activityAttributes(kOtherActivityId)));
  ASSERT_EQ(host.activities().size(), 1U);
  EXPECT_EQ(host.activities()[0].id, kOtherActivityId);
}

TEST_F(LiveActivitiesHostTest, MalformedArgumentsWriteNothing) {
  init();
  const tk::MethodChannel raw{LiveActivitiesHost::kChannelName, bridge.app()};
  // A NaN has no form in JSON, so it cannot be stored as a number.
  auto nan = pomodoroData();
  nan.insertOrAssign("endDate", std::numeric_limits<double>::quiet_NaN());
  auto numberKey = pomodoroData();
  // Field names become part of a key, so they have to be texts.
  numberKey.insertOrAssign(7, "seven");
  // Besides the two above: no arguments, a bad id, missing data, data that is no map, a flag given
  // as a text, and a negative time until stale.
  const std::vector<EncodableValue> arguments{
      {},
      EncodableMap{{"activityId", "not-a-uuid"}, {"data", pomodoroData()}},
      EncodableMap{{"activityId", kActivityId}},
      EncodableMap{{"activityId", kActivityId}, {"data", "focus"}},
      EncodableMap{{"activityId", kActivityId}, {"data", nan}},
      EncodableMap{{"activityId", kActivityId}, {"data", numberKey}},
      EncodableMap{{"activityId", kActivityId}, {"data", pomodoroData()}, {"removeWhenAppIsKilled", "yes"}},
      EncodableMap{{"activityId", kActivityId}, {"data", pomodoroData()}, {"staleIn", -5}},
  };
  for (const auto& argument : arguments) {
    EXPECT_EQ(errorCode(raw.invokeMethod("createActivity", argument)), "WRONG_ARGS") << argument.debugString();
  }
  // The arguments are checked as a whole before the first write, so a bad field leaves no
  // half-written activity.
  EXPECT_TRUE(defaults.dictionaryRepresentation().empty());
  EXPECT_TRUE(host.activities().empty());
  EXPECT_EQ(errorCode(raw.invokeMethod("init", EncodableMap{{"appGroupId", 3}})), "WRONG_ARGS");
  auto unknown = settle(raw.invokeMethod("getAllActivitiesIds"));
  EXPECT_THROW(unknown.get(), tk::MissingPluginException);
}

}  // namespace
}  // namespace platform::host
