/*
 * Sends focus data through LiveActivityService and the channel bridge to the host, and reads it
 * back with the extension's code. Starting initializes the host and gives an id, which later
 * updates and ends refer to. Services made by makeService() share one host, so a new one can stand
 * for a restarted app. The last test replaces the host with a failing handler and checks that
 * errors are printed and do not reach the caller.
 */
#include "app/lib/domains/shared/services/live_activity_service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/test/domains/shared/services/widgets_bridge_fixture.hpp"
#include "extension/focus_activity_content.hpp"
#include "platform/host/live_activities_host.hpp"
#include "platform/plugins/channel_live_activities.hpp"

namespace quorvel {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const auto kFocusStart = tk::DateTime::utc(2025, 3, 27, 9);
const auto kFocusEnd = tk::DateTime::utc(2025, 3, 27, 9, 25);

// The focus engine's map for a running focusPomodoro.
Json focusPomodoro() {
  // The two dates travel as milliseconds since the epoch; the first test checks that the extension
  // turns them back into the same instants.
  return {{"kind", "focus"},
          {"mode", "focusPomodoro"},
          {"tag", "Pomodoro"},
          {"subtitle", ""},
          {"ended", false},
          {"isCountUp", false},
          {"endDate", kFocusEnd.millisecondsSinceEpoch()},
          {"startDate", kFocusStart.millisecondsSinceEpoch()},
          {"sessionIndex", 1},
          {"sessionTotal", 4}};
}

bool isVersion4Uuid(const std::string& id) {
  // Parsing comes first, so that malformed text is refused before the characters are indexed. In
  // the dashed form, character 14 is the version digit and character 19 holds the variant, which
  // is 8, 9, a or b.
  return ios::Uuid::parse(id) && id[14] == '4' && std::string_view{"89abAB"}.find(id[19]) != std::string_view::npos;
}

struct LiveActivityServiceTest : testing::WidgetsBridgeFixture {
  platform::host::LiveActivitiesHost host{bridge.host(), store};

  // Each call gives a service with its own state over the same bridge.
  [[nodiscard]] LiveActivityService makeService() const {
    return LiveActivityService{std::make_shared<platform::plugins::ChannelLiveActivities>(bridge.app()), nullptr,
                               testing::kWidgetsAppGroup};
  }

  template <class T>
  T await(tk::Future<T> future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future.get();
  }
  // A plain overload for futures without a value, which is preferred over the template above.
  void await(const tk::Future<void>& future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    future.get();
  }

  // The id has to be a valid UUID, because the parse result is dereferenced unchecked.
  [[nodiscard]] widgets::FocusActivityContent content(const std::string& id) const {
    return widgets::FocusActivityContent::read(&defaults, widgets::LiveActivitiesAppAttributes{*ios::Uuid::parse(id)});
  }
  // Asks whether the extension still recognizes the activity as a focus one, which depends on what
  // the store holds under its id.
  [[nodiscard]] bool shown(const std::string& id) const {
    return widgets::isFocusActivity(&defaults, widgets::LiveActivitiesAppAttributes{*ios::Uuid::parse(id)});
  }
};

TEST_F(LiveActivityServiceTest, TheExtensionReadsWhatStartAndUpdateWrote) {
  auto service = makeService();
  const auto id = await(service.start(focusPomodoro()));
  ASSERT_TRUE(id);
  EXPECT_TRUE(isVersion4Uuid(*id)) << *id;
  EXPECT_TRUE(service.isInitialized());
  EXPECT_TRUE(host.isInitialized());
  // The expected id goes through uuidString(), so the comparison uses the host's spelling and not
  // the one start() returned.
  EXPECT_THAT(host.activities(), ElementsAre(platform::host::LiveActivitiesHost::Activity{
                                     ios::Uuid::parse(*id)->uuidString(), false, true, std::nullopt}))
      << "removed with the app, never stale";

  EXPECT_TRUE(shown(*id));
  auto read = content(*id);
  EXPECT_EQ(read.mode, "focusPomodoro");
  EXPECT_EQ(read.tag, "Pomodoro");
  EXPECT_FALSE(read.ended);
  EXPECT_FALSE(read.isCountUp);
  EXPECT_EQ(read.startDate, kFocusStart);
  EXPECT_EQ(read.endDate, kFocusEnd);
  EXPECT_EQ(read.sessionIndex, 1);
  EXPECT_EQ(read.sessionTotal, 4);

  auto finished = focusPomodoro();
  finished["ended"] = true;
  finished["subtitle"] = "Bravo !";
  finished["sessionIndex"] = 4;
  await(service.update(*id, finished));
  // Read again, because the content is a copy taken when it was read and does not follow the
  // store.
  read = content(*id);
  EXPECT_TRUE(read.ended);
  EXPECT_EQ(read.subtitle, "Bravo !");
  EXPECT_EQ(read.sessionIndex, 4);

  await(service.end(*id));
  EXPECT_TRUE(shown(*id)) << "an ended activity keeps its last content";
  EXPECT_EQ(content(*id), read);

  const auto second = await(service.start(focusPomodoro()));
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *id);
  // Removes the stored content of both activities, including the first one, which had already
  // ended.
  await(service.endAll());
  EXPECT_FALSE(shown(*id));
  EXPECT_FALSE(shown(*second));
  // Failures are swallowed and printed, so the absence of lines is what shows that every step
  // worked.
  EXPECT_TRUE(linesStartingWith("[LiveActivity]").empty());
}

// Update and end act on an id that may come from an earlier run, so they go straight to the host
// and do not depend on a start by the same service.
TEST_F(LiveActivityServiceTest, UpdateAndEndBeforeAnyStartReachTheHostWithoutInitializing) {
  auto fresh = makeService();
  const std::string unknown = "0f8fad5b-d9cb-469f-a165-70867728950e";
  await(fresh.update(unknown, focusPomodoro()));
  await(fresh.end(unknown));
  // Both futures end normally; the host's refusal shows only in the printed lines.
  EXPECT_THAT(linesStartingWith("[LiveActivity]"),
              ElementsAre(HasSubstr("[LiveActivity] update failed: PlatformException(ACTIVITY_NOT_FOUND"),
                          HasSubstr("[LiveActivity] end failed: PlatformException(ACTIVITY_NOT_FOUND")));
  EXPECT_FALSE(host.isInitialized());

  // An activity another instance started (as before a restart of the app side).
  auto starter = makeService();
  const auto id = await(starter.start(focusPomodoro()));
  ASSERT_TRUE(id);
  // This service starts nothing itself and knows the activity only by its id.
  auto later = makeService();
  auto changed = focusPomodoro();
  changed["subtitle"] = "Pause";
  await(later.update(*id, changed));
  await(later.end(*id));
  EXPECT_EQ(content(*id).subtitle, "Pause");
  EXPECT_TRUE(host.activities().at(0).ended);
  // Its calls worked, yet it stays uninitialized, since only the other service ran init.
  EXPECT_FALSE(later.isInitialized());
}

TEST_F(LiveActivityServiceTest, AFailingHostGivesNoActivity) {
  std::vector<std::string> methods;
  // Registered under the host's channel name on the same side of the bridge, so calls land here
  // and no longer in the fixture's host.
  const tk::MethodChannel failing{platform::host::LiveActivitiesHost::kChannelName, bridge.host()};
  failing.setMethodCallHandler([&](const tk::MethodCall& call) -> tk::EncodableValue {
    methods.push_back(call.method);
    throw tk::PlatformException("ACTIVITIES_DISABLED", "live activities are off");
  });
  auto service = makeService();
  EXPECT_EQ(await(service.start(focusPomodoro())), std::nullopt);
  await(service.endAll());
  EXPECT_FALSE(service.isInitialized());
  // Both start and endAll run init first and stop when it fails, so neither createActivity nor any
  // other call follows. The failure is not remembered, hence the second init.
  EXPECT_THAT(methods, ElementsAre("init", "init")) << "a failed init is tried again";
  EXPECT_THAT(
      linesStartingWith("[LiveActivity]"),
      ElementsAre("[LiveActivity] start failed: PlatformException(ACTIVITIES_DISABLED, live activities are off)",
                  "[LiveActivity] endAll failed: PlatformException(ACTIVITIES_DISABLED, live activities are off)"));

  // Init takes, creation fails.
  methods.clear();
  failing.setMethodCallHandler([&](const tk::MethodCall& call) -> tk::EncodableValue {
    methods.push_back(call.method);
    // An empty value counts as success, so this time the service gets past init.
    if (call.method == "init") return {};
    throw tk::PlatformException("ACTIVITY_LIMIT");
  });
  EXPECT_EQ(await(service.start(focusPomodoro())), std::nullopt);
  EXPECT_EQ(await(service.start(focusPomodoro())), std::nullopt);
  // One init for two starts: the success is remembered although the creation after it failed.
  EXPECT_THAT(methods, ElementsAre("init", "createActivity", "createActivity"));

  // With the handler removed, nothing answers on the channel.
  failing.setMethodCallHandler(nullptr);
  EXPECT_EQ(await(service.start(focusPomodoro())), std::nullopt) << "no host at all";
  EXPECT_EQ(await(service.start(Json::array({"kind", "focus"}))), std::nullopt) << "data that is no map";
  LiveActivityService unconnected;
  EXPECT_EQ(await(unconnected.start(focusPomodoro())), std::nullopt);
  // The lines add up over the whole test: the first comes from the failed init at the top, the
  // next two from the refused creations. The endAll line has another prefix and is not among them.
  EXPECT_THAT(linesStartingWith("[LiveActivity] start failed: "),
              ElementsAre(HasSubstr("ACTIVITIES_DISABLED"), HasSubstr("ACTIVITY_LIMIT"), HasSubstr("ACTIVITY_LIMIT"),
                          HasSubstr("MissingPluginException"), HasSubstr("not a map"),
                          HasSubstr("no live-activities facility")));
}

}  // namespace
}  // namespace quorvel
