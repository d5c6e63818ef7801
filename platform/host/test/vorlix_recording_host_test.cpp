#include "platform/host/vorlix_recording_host.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "packages/vorlix_analytics/channel_vorlix_analytics.hpp"
#include "packages/vorlix_core/channel_vorlix_core.hpp"
#include "packages/vorlix_core/channel_vorlix_push.hpp"
#include "packages/vorlix_notifications/channel_vorlix_notifications.hpp"
#include "packages/vorlix_support/channel_vorlix_support.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::host {
namespace {

using SdkJson = nlohmann::ordered_json;
using vorlix::VorlixInitReason;
using vorlix::VorlixInitResult;
using vorlix::VorlixInitStatus;

// The SDK's four client facades over a bridge to the recording host.
struct VorlixRecordingHostTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  VorlixRecordingHost host{bridge.host()};
  vorlix::ChannelVorlixCore core{tk::MethodChannel(VorlixRecordingHost::kCoreChannel, bridge.app())};
  vorlix::ChannelVorlixPush push{tk::MethodChannel(VorlixRecordingHost::kCoreChannel, bridge.app())};
  vorlix::ChannelVorlixAnalytics analytics{tk::MethodChannel(VorlixRecordingHost::kAnalyticsChannel, bridge.app())};
  vorlix::ChannelVorlixNotifications notifications{
      tk::MethodChannel(VorlixRecordingHost::kNotificationsChannel, bridge.app())};
  vorlix::ChannelVorlixSupport support{tk::MethodChannel(VorlixRecordingHost::kSupportChannel, bridge.app())};

  template <class T>
  T settled(const tk::Future<T>& future) {
    return tk::testing::settle(loop, future);
  }
};

TEST_F(VorlixRecordingHostTest, InitializeAnswersWhatTheSettingsSay) {
  host.settings().analytics = {.status = "ready"};
  host.settings().notifications = {.status = "unavailable", .reason = "disabled"};
  host.settings().support = {.status = "notConfigured"};
  EXPECT_EQ(settled(analytics.initialize()), (VorlixInitResult{.status = VorlixInitStatus::ready}));
  EXPECT_EQ(settled(notifications.initialize()),
            (VorlixInitResult{.status = VorlixInitStatus::unavailable, .reason = VorlixInitReason::disabled}));
  EXPECT_EQ(settled(support.initialize()), (VorlixInitResult{.status = VorlixInitStatus::notConfigured}));
  EXPECT_EQ(host.argumentsOf(VorlixRecordingHost::kAnalyticsChannel, "initialize"),
            std::vector<SdkJson>{SdkJson({{"crashReporting", true}, {"sessionReplay", true}})});

  host.settings().support = {.status = "warmingUp"};
  EXPECT_EQ(settled(support.initialize()).status, VorlixInitStatus::unknown);
  host.failNext(VorlixRecordingHost::kNotificationsChannel, "initialize");
  EXPECT_EQ(settled(notifications.initialize()).status, VorlixInitStatus::unknown);
}

TEST_F(VorlixRecordingHostTest, JournalsWhatTheFacadesSendAndKeepsTheIdentity) {
  settled(core.identify("user-1", {.email = "ana@b.test", .language = "fr"}));
  EXPECT_EQ(host.identifiedExternalId(), "user-1");
  settled(core.updateUser({.name = "Ana"}));
  settled(core.registerPushToken("ab12", false));
  settled(notifications.start());
  settled(analytics.screen("/sheets"));
  settled(support.presentMessenger());
  settled(core.logout());
  EXPECT_EQ(host.identifiedExternalId(), std::nullopt);

  EXPECT_EQ(host.methodsOn(VorlixRecordingHost::kCoreChannel),
            (std::vector<std::string>{"identify", "updateUser", "registerPushToken", "logout"}));
  EXPECT_EQ(host.argumentsOf(VorlixRecordingHost::kCoreChannel, "identify").at(0).dump(),
            R"({"externalId":"user-1","attributes":{"email":"ana@b.test","language":"fr"}})");
  EXPECT_EQ(host.argumentsOf(VorlixRecordingHost::kCoreChannel, "registerPushToken").at(0).dump(),
            R"({"token":"ab12","platform":"ios","pushOptIn":false})");
  EXPECT_EQ(host.argumentsOf(VorlixRecordingHost::kNotificationsChannel, "start").at(0).dump(),
            R"({"requestPushPermission":false,"installsNotificationDelegate":true})");
  EXPECT_EQ(host.argumentsOf(VorlixRecordingHost::kAnalyticsChannel, "screen").at(0).dump(), R"({"name":"/sheets"})");
  EXPECT_EQ(host.methodsOn(VorlixRecordingHost::kSupportChannel), std::vector<std::string>{"presentMessenger"});
}

TEST_F(VorlixRecordingHostTest, BlankIdentitiesAreRefusedAsTheNativeSdkDoes) {
  const tk::MethodChannel raw(VorlixRecordingHost::kCoreChannel, bridge.app());
  for (const auto& [method, arguments] : std::vector<std::pair<std::string, tk::EncodableValue>>{
           {"identify", tk::EncodableMap{{"externalId", "  "}, {"attributes", tk::EncodableMap{}}}},
           {"identify", tk::EncodableMap{{"attributes", tk::EncodableMap{}}}},
           {"configure", tk::EncodableMap{{"appId", ""}}},
           {"registerPushToken", tk::EncodableMap{{"token", " "}, {"platform", "ios"}, {"pushOptIn", true}}},
       }) {
    auto refused = raw.invokeMethod(method, arguments);
    loop.runUntilIdle();
    try {
      refused.get();
      ADD_FAILURE() << method << " was accepted";
    } catch (const tk::PlatformException& error) {
      EXPECT_EQ(error.code(), "INVALID_ARGUMENT") << method;
    }
  }
  EXPECT_EQ(host.identifiedExternalId(), std::nullopt);
  EXPECT_EQ(host.calls().size(), 4U);

  auto unknown = raw.invokeMethod("setLogLevel");
  loop.runUntilIdle();
  EXPECT_THROW(unknown.get(), tk::MissingPluginException);
}

TEST_F(VorlixRecordingHostTest, AScriptedFailureReachesTheCallerOnceAndKeepsTheIdentity) {
  settled(core.identify("user-1", {}));
  host.failNext(VorlixRecordingHost::kCoreChannel, "identify", "NETWORK", "offline");
  auto failed = core.identify("user-2", {});
  loop.runUntilIdle();
  EXPECT_THROW(failed.get(), tk::PlatformException);
  EXPECT_EQ(host.identifiedExternalId(), "user-1");
  settled(core.identify("user-2", {}));
  EXPECT_EQ(host.identifiedExternalId(), "user-2");
  EXPECT_EQ(host.methodsOn(VorlixRecordingHost::kCoreChannel).size(), 3U);
}

TEST_F(VorlixRecordingHostTest, TheSdkTakesThePushesThatCarryItsKey) {
  EXPECT_TRUE(settled(push.handleTap({{"vorlix", "campaign-1"}})));
  EXPECT_FALSE(settled(push.handleMessage({{"sheet_id", "4"}})));
  EXPECT_TRUE(settled(push.handleForeground({{"vorlix", "c"}}, "Title", "Body")));
  EXPECT_EQ(host.argumentsOf(VorlixRecordingHost::kCoreChannel, "handlePushForeground").at(0).dump(),
            R"({"data":{"vorlix":"c"},"title":"Title","body":"Body"})");
}

}  // namespace
}  // namespace platform::host
