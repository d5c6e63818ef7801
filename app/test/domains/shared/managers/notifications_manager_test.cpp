/*
 * Drives NotificationsManager against a simulated push device and checks what comes back to the
 * caller, what the device is asked and what is logged. Time moves only when a test advances the
 * clock, so waits are checked to the millisecond. Calls to the device finish on the event loop,
 * which is why a test runs the loop or settles a future before it looks at the outcome. The last
 * test covers FirebaseManager alone.
 */
#include "app/lib/domains/shared/managers/notifications_manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/firebase_manager.hpp"
#include "app/test/domains/shared/managers/sdk_push_fixture.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace quorvel {
namespace {

using std::chrono::milliseconds;
using PushStatus = platform::plugins::PushMessaging::AuthorizationStatus;

struct NotificationsManagerTest : testing::SdkPushFixture {
  testing::AnalyticsTestScope analytics;
  // The analytics scope records the SDK's events; its identity and push calls go to the device.
  vorlix::ScopedPlatform<vorlix::VorlixCorePlatform> sdkCore{device.coreChannel};
  // The manager gets a bare pointer to this object, so it is declared first: members are destroyed
  // in reverse order, which lets the fixture drop the manager before it.
  std::shared_ptr<VorlixManager> vorlix = std::make_shared<VorlixManager>(device.vorlixDependencies(client));
  std::shared_ptr<NotificationsManager> manager =
      std::make_shared<NotificationsManager>(NotificationsManager::Dependencies{device.messaging, vorlix.get()});

  // The events "notifications_status" logged so far, by their status.
  std::vector<std::string> loggedStatuses() const {
    std::vector<std::string> statuses;
    // An event of this name without properties, or without a status, throws here and fails the
    // test instead of being skipped.
    for (const auto& call : analytics.analytics->calls()) {
      if (call.name == "notifications_status") statuses.push_back(call.properties.value().at("status").get<std::string>());
    }
    return statuses;
  }
};

TEST_F(NotificationsManagerTest, ASecondInitKeepsTheFirstCallback) {
  std::vector<std::string> first;
  std::vector<std::string> second;
  manager->init([&](const std::string& token) { first.push_back(token); });
  manager->init([&](const std::string& token) { second.push_back(token); });
  loop.runUntilIdle();
  const auto rotated = device.pushHost->rotateRegistrationToken();
  loop.runUntilIdle();
  EXPECT_EQ(first, std::vector<std::string>{rotated});
  EXPECT_TRUE(second.empty());

  device.pushHost->failTokenRefresh("refresh-failed", "offline");
  // The rotation after the error must still reach the first callback: one token from before plus
  // this one gives the size of 2 below.
  device.pushHost->rotateRegistrationToken();
  loop.runUntilIdle();
  EXPECT_EQ(linesStartingWith("NotificationsManager: onTokenRefresh error: ").size(), 1U);
  EXPECT_EQ(first.size(), 2U);  // the subscription stays
}

TEST_F(NotificationsManagerTest, ARefreshedTokenIsReturnedAtOnce) {
  manager->init({});
  loop.runUntilIdle();
  const auto rotated = device.pushHost->rotateRegistrationToken();
  loop.runUntilIdle();
  // Reads are counted before the call, so an equal count afterwards shows that the token came from
  // the refresh and the device token was not asked for again.
  const auto reads = device.pushHost->callCount("getAPNSToken");
  auto token = manager->getFCMToken();
  ASSERT_TRUE(token.isDone());
  EXPECT_EQ(token.get(), rotated);
  EXPECT_EQ(device.pushHost->callCount("getAPNSToken"), reads);
}

TEST_F(NotificationsManagerTest, ThePushTokenWaitsForTheDeviceToken) {
  auto token = manager->getFCMToken();
  clock.advance(milliseconds(999));
  EXPECT_FALSE(token.isDone());
  // 999 + 251 puts the clock at 1250 ms, by which time the device token is there and the waiting
  // future has finished.
  clock.advance(milliseconds(251));
  ASSERT_TRUE(token.isDone());
  ASSERT_TRUE(token.get().has_value());
  EXPECT_EQ(token.get(), device.pushHost->registrationToken());

  const auto reads = device.pushHost->callCount("getAPNSToken");
  auto cached = manager->getFCMToken();
  ASSERT_TRUE(cached.isDone());
  EXPECT_EQ(cached.get(), token.get());
  EXPECT_EQ(device.pushHost->callCount("getAPNSToken"), reads);
}

TEST(NotificationsManagerWithoutDeviceToken, GivesUpAfterSixSeconds) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::Log::ScopedCapture log;
  testing::SdkPushDevice simulator(std::nullopt);
  auto manager = std::make_shared<NotificationsManager>(NotificationsManager::Dependencies{simulator.messaging});

  auto token = manager->getFCMToken();
  clock.advance(milliseconds(5999));
  EXPECT_FALSE(token.isDone());
  clock.advance(milliseconds(1));
  ASSERT_TRUE(token.isDone());
  EXPECT_EQ(token.get(), std::nullopt);
  // 25 reads fit one at the start and one each 250 ms: 24 × 250 = 6000. The limit is therefore hit
  // at 6000 ms exactly, and the future is still open at 5999.
  EXPECT_EQ(simulator.pushHost->callCount("getAPNSToken"), 25U);
  EXPECT_EQ(simulator.pushHost->callCount("getToken"), 0U);
  EXPECT_EQ(log.lines().back(), "NotificationsManager: APNS token not available, skipping FCM token fetch");
}

TEST_F(NotificationsManagerTest, EveryPermissionRequestIsLoggedAndRegistersTheToken) {
  // Refusal runs first, which sets the order of the statuses expected after the loop. The device
  // is reset each turn but the analytics scope is not, so both events add up there.
  for (const bool allow : {false, true}) {
    device.reset();
    device.allowNotifications = allow;
    clock.advance(platform::host::PushHost::kDefaultRegistrationDelay);
    const auto settings = settle(manager->requestPermission());
    EXPECT_EQ(settings.authorizationStatus, allow ? PushStatus::authorized : PushStatus::denied);
    EXPECT_EQ(settle(manager->getPermissionSettings()), settings);
    // The text is compared whole, so key order counts too. A refusal still registers the token,
    // with pushOptIn false.
    EXPECT_EQ(device.coreCalls("registerPushToken").back(),
              R"({"token":")" + device.pushHost->deviceToken().value() + R"(","platform":"ios","pushOptIn":)" +
                  (allow ? "true}" : "false}"));
  }
  EXPECT_EQ(loggedStatuses(), (std::vector<std::string>{"AuthorizationStatus.denied", "AuthorizationStatus.authorized"}));
  // Two turns give two questions, so reading the settings back does not ask the user again.
  EXPECT_EQ(device.questionsAsked, 2);
}

TEST_F(NotificationsManagerTest, TopicsAreSubscribedAndTheirErrorsReachTheCaller) {
  clock.advance(platform::host::PushHost::kDefaultRegistrationDelay);
  settle(manager->subscribeToTopic("global"));
  settle(manager->subscribeToTopic("fr"));
  EXPECT_EQ(device.pushHost->topics(), (std::set<std::string>{"fr", "global"}));

  // The error stays in the future until get() rethrows it, so the loop only has to finish the call
  // here.
  auto refused = manager->subscribeToTopic("fr/en");
  loop.runUntilIdle();
  EXPECT_THROW(refused.get(), tk::PlatformException);
}

TEST(FirebaseManager, InitCompletesAtOnce) {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  EXPECT_TRUE(FirebaseManager::instance().init().isDone());
}

}  // namespace
}  // namespace quorvel
