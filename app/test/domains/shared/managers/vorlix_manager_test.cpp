/*
 * Drives a VorlixManager against a recording host and compares the method names and JSON arguments
 * that reach its channels. Session changes, attribute updates and incoming pushes go in on one
 * side, and the recorded calls and log lines are read on the other. The manager's work is queued
 * on an event loop, so expectations come after the loop has run dry. Calls pile up over a test, so
 * counts and lists cover everything since its beginning. The last fixture replaces the simulated
 * session with sign-up and sign-out on the local backend.
 */
#include "app/lib/domains/shared/managers/vorlix_manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/test/domains/shared/managers/sdk_push_fixture.hpp"
#include "app/test/support/local_backend_fixture.hpp"

namespace quorvel {
namespace {

using platform::plugins::PushMessage;
using testing::SdkPushDevice;
using VorlixHost = platform::host::VorlixRecordingHost;
using CallTexts = std::vector<std::string>;

// The role defaults to student, which is why "account_role":"student" turns up in expected JSON
// where no test line mentions a role.
UserProfile profileNamed(std::string firstName, AccountRole role = AccountRole::student) {
  return UserProfile({.firstName = std::move(firstName), .accountRole = role});
}

struct VorlixManagerTest : testing::SdkPushFixture {
  // The base fixture is constructed before this member, so device and client already exist when
  // the dependencies are built from them.
  std::shared_ptr<VorlixManager> manager = std::make_shared<VorlixManager>(device.vorlixDependencies(client));

  // Also checks that the update ends without an error. That holds even when the host refuses the
  // call, because the manager logs such a failure instead of passing it on. The ASSERT leaves only
  // this helper, not the calling test.
  void update(const std::string& language, std::optional<UserProfile> profile) {
    auto done = manager->updateUserAttributes(language, std::move(profile));
    loop.runUntilIdle();
    ASSERT_TRUE(done.isDone());
    EXPECT_FALSE(done.hasError());
  }
  // Started, with the identification of the session's user done.
  void start() {
    manager->init();
    loop.runUntilIdle();
  }
  // Method names in call order, for the core channel alone, so traffic on the notifications
  // channel cannot disturb the comparison.
  CallTexts coreMethods() const { return device.vorlixHost.methodsOn(VorlixHost::kCoreChannel); }
};

TEST_F(VorlixManagerTest, FollowsTheSessionUserOnceHoweverOftenItStarts) {
  // The blanks around the address are deliberate: the identification below must carry it trimmed.
  signInAs("user-a", "  ana@b.test ");
  manager->init();
  manager->init();
  loop.runUntilIdle();
  EXPECT_EQ(device.coreCalls("identify"), CallTexts{R"({"externalId":"user-a","attributes":{"email":"ana@b.test"}})"});
  EXPECT_EQ(device.vorlixHost.identifiedExternalId(), "user-a");

  signOut();
  signInAs("user-b", std::nullopt);
  // The second init() added no identify, and changing user passes through a logout before the next
  // identification.
  EXPECT_EQ(coreMethods(), (CallTexts{"identify", "logout", "identify"}));
  // A user without an address gets an empty attributes object, not a null email.
  EXPECT_EQ(device.coreCalls("identify").back(), R"({"externalId":"user-b","attributes":{}})");
}

TEST_F(VorlixManagerTest, EqualAttributesAreSentOnce) {
  signInAs("user-a", "ana@b.test");
  start();
  // Queued one after the other: the second sees what the first sent.
  auto first = manager->updateUserAttributes("fr", profileNamed(" Ana "));
  // " Ana " and "Ana" are equal once trimmed, so the two queued updates give a single call.
  auto second = manager->updateUserAttributes("fr", profileNamed("Ana"));
  loop.runUntilIdle();
  EXPECT_TRUE(first.isDone() && second.isDone());
  // The email was not passed to the update: it comes from the session and is merged with the name,
  // language and role.
  EXPECT_EQ(device.coreCalls("updateUser"),
            CallTexts{R"({"attributes":{"email":"ana@b.test","name":"Ana","language":"fr",)"
                    R"("customAttributes":{"account_role":"student"}}})"});
  // One changed value is enough for a new call, here the language from "fr" to "en".
  update("en", profileNamed("Ana"));
  EXPECT_EQ(device.coreCalls("updateUser").size(), 2U);
}

TEST_F(VorlixManagerTest, AnotherUserResetsTheLastSentAttributes) {
  signInAs("user-a", "ana@b.test");
  start();
  update("fr", profileNamed("Ana"));
  ASSERT_EQ(device.coreCalls("updateUser").size(), 1U);

  // The identification of the other user fails: still identified as the
  // first one, but what was sent for that one no longer counts.
  device.vorlixHost.failNext(VorlixHost::kCoreChannel, "identify");
  // Both users have the same address, so a difference in attributes cannot explain the second
  // update further down.
  signInAs("user-b", "ana@b.test");
  EXPECT_EQ(linesStartingWith("VorlixManager: failed to identify user: "),
            CallTexts{"VorlixManager: failed to identify user: PlatformException(SDK_ERROR, failed on the native side)"});
  signInAs("user-a", "ana@b.test");
  EXPECT_EQ(device.vorlixHost.identifiedExternalId(), "user-a");
  // Same arguments as the first update. If the last sent attributes were still remembered, this
  // would be skipped and the count would stay at 1.
  update("fr", profileNamed("Ana"));
  const auto updates = device.coreCalls("updateUser");
  ASSERT_EQ(updates.size(), 2U);
  EXPECT_EQ(updates[0], updates[1]);
}

TEST_F(VorlixManagerTest, ANewUserIsIdentifiedWithTheLatestAttributes) {
  signInAs("user-a", "ana@b.test");
  start();
  // A role other than the helper's default shows that the identification below takes it from this
  // update.
  update("fr", profileNamed("Ana", AccountRole::parent));
  signInAs("user-b", "bob@b.test");
  // The email belongs to the new session, while name, language and role are carried over from the
  // last update.
  EXPECT_EQ(device.coreCalls("identify").back(),
            R"({"externalId":"user-b","attributes":{"email":"bob@b.test","name":"Ana","language":"fr",)"
            R"("customAttributes":{"account_role":"parent"}}})");
  // Sent with the identification: nothing more to update.
  update("fr", profileNamed("Ana", AccountRole::parent));
  // The one call is the update made for user-a; the identification of user-b already counts as
  // having sent these values.
  EXPECT_EQ(device.coreCalls("updateUser").size(), 1U);
}

TEST_F(VorlixManagerTest, AFailedIdentificationIsRetriedBeforeTheAttributeUpdate) {
  device.vorlixHost.failNext(VorlixHost::kCoreChannel, "identify");
  signInAs("user-a", "ana@b.test");
  manager->init();
  loop.runUntilIdle();
  EXPECT_EQ(device.vorlixHost.identifiedExternalId(), std::nullopt);

  // With nobody identified yet, the update first repeats the identification and puts the new
  // attributes into it, so no separate updateUser follows.
  update("fr", profileNamed("Ana"));
  EXPECT_EQ(device.vorlixHost.identifiedExternalId(), "user-a");
  const auto identified = device.coreCalls("identify");
  // The host records refused calls too: the failed identification is the first entry and the retry
  // the second.
  ASSERT_EQ(identified.size(), 2U);
  EXPECT_EQ(identified[1], R"({"externalId":"user-a","attributes":{"email":"ana@b.test","name":"Ana",)"
                           R"("language":"fr","customAttributes":{"account_role":"student"}}})");
  EXPECT_TRUE(device.coreCalls("updateUser").empty());

  device.vorlixHost.failNext(VorlixHost::kCoreChannel, "updateUser");
  update("en", profileNamed("Ana"));
  EXPECT_EQ(linesStartingWith("VorlixManager: failed to update user: ").size(), 1U);
  update("en", profileNamed("Ana"));  // not taken the first time: sent again
  // The refused "en" and its repeat make 2. A failed update must not be remembered as sent, or the
  // repeat would be skipped.
  EXPECT_EQ(device.coreCalls("updateUser").size(), 2U);
}

TEST_F(VorlixManagerTest, BlankNamesAndAddressesAreLeftOut) {
  struct Case {
    std::optional<std::string> email;
    std::optional<UserProfile> profile;
    std::string attributes;
  };
  // A blank name or address drops its key, and a missing profile drops both name and
  // customAttributes. Neighbouring cases must differ: signing in sends the previous case's name,
  // language and role with the identification, and an equal update after it would not be sent.
  const std::vector<Case> cases{
      {std::nullopt, profileNamed(" \t"), R"({"language":"fr","customAttributes":{"account_role":"student"}})"},
      {"   ", profileNamed("Ana"), R"({"name":"Ana","language":"fr","customAttributes":{"account_role":"student"}})"},
      {"ana@b.test", std::nullopt, R"({"email":"ana@b.test","language":"fr"})"},
  };
  manager->init();
  int user = 0;
  for (const auto& c : cases) {
    signInAs("user-" + std::to_string(++user), c.email);
    update("fr", c.profile);
    // back() on an empty vector is undefined, so the test stops here if nothing was sent.
    ASSERT_FALSE(device.coreCalls("updateUser").empty());
    EXPECT_EQ(device.coreCalls("updateUser").back(), R"({"attributes":)" + c.attributes + "}") << c.attributes;
  }
}

TEST_F(VorlixManagerTest, WithoutASessionNothingIsSent) {
  manager->init();
  // The helper still expects the update to complete without an error, although there is no user to
  // send it for.
  update("fr", profileNamed("Ana"));
  EXPECT_TRUE(coreMethods().empty());
}

TEST_F(VorlixManagerTest, ThePushTokenIsRegisteredOnlyOnceTheDeviceHasOne) {
  signInAs("user-a", "ana@b.test");
  manager->init();
  loop.runUntilIdle();
  // No device token exists yet: the attempt completes without a call and without logging a
  // failure.
  auto attempt = manager->registerPushToken();
  loop.runUntilIdle();
  EXPECT_TRUE(attempt.isDone());
  EXPECT_TRUE(device.coreCalls("registerPushToken").empty());
  EXPECT_TRUE(linesStartingWith("VorlixManager: failed to register").empty());

  // Moving the fake clock past the registration delay makes the host hand out its token.
  clock.advance(platform::host::PushHost::kDefaultRegistrationDelay);
  const auto token = device.pushHost->deviceToken();
  ASSERT_TRUE(token.has_value());
  settle(manager->registerPushToken());
  EXPECT_EQ(device.coreCalls("registerPushToken"),
            CallTexts{R"({"token":")" + *token + R"(","platform":"ios","pushOptIn":false})"});

  // A new registration token, after the user allowed notifications.
  settle(device.messaging->requestPermission({}));
  // The rotation alone triggers a new registration, with no call to registerPushToken() here. It
  // sends the same device token as before, and only pushOptIn has changed, from false to true.
  device.pushHost->rotateRegistrationToken();
  loop.runUntilIdle();
  EXPECT_EQ(device.coreCalls("registerPushToken").back(),
            R"({"token":")" + *token + R"(","platform":"ios","pushOptIn":true})");
}

TEST_F(VorlixManagerTest, PushesGoToTheSdkAndTheLaunchPushOnce) {
  const PushMessage launch{.data = {{"vorlix", "campaign"}}};
  device.pushHost->setLaunchMessage(launch);
  settle(manager->handlePushes());
  // The second call must neither deliver the launch push again nor double the listeners: each push
  // received below is expected once.
  settle(manager->handlePushes());
  EXPECT_EQ(device.coreCalls("handlePushTap"), CallTexts{R"({"data":{"vorlix":"campaign"}})"});

  // In the foreground, a push with a notification goes to handlePushForeground with its title and
  // body, while one with data alone goes to handlePushMessage.
  device.pushHost->receiveInForeground(
      {.data = {{"sheet_id", "7"}}, .notification = PushMessage::Notification{.title = "Révise", .body = "Ta fiche"}});
  device.pushHost->receiveInForeground({.data = {{"vorlix", "silent"}}});
  device.pushHost->openFromBackground({.data = {{"vorlix", "opened"}}});
  loop.runUntilIdle();
  EXPECT_EQ(device.coreCalls("handlePushForeground"),
            CallTexts{R"({"data":{"sheet_id":"7"},"title":"Révise","body":"Ta fiche"})"});
  EXPECT_EQ(device.coreCalls("handlePushMessage"), CallTexts{R"({"data":{"vorlix":"silent"}})"});
  EXPECT_EQ(device.coreCalls("handlePushTap"),
            (CallTexts{R"({"data":{"vorlix":"campaign"}})", R"({"data":{"vorlix":"opened"}})"}));
}

TEST_F(VorlixManagerTest, TheSdkNotificationsStartOnlyWhenReady) {
  for (const std::string status : {"unavailable", "ready"}) {
    // Set before init(), which asks the host for this status.
    device.vorlixHost.settings().notifications = {.status = status};
    auto fresh = std::make_shared<VorlixManager>(device.vorlixDependencies(client));
    fresh->init();
    loop.runUntilIdle();
  }
  // Both managers share one host: the first stops after "initialize", the second goes on to
  // "start".
  EXPECT_EQ(device.vorlixHost.methodsOn(VorlixHost::kNotificationsChannel), (CallTexts{"initialize", "initialize", "start"}));
  EXPECT_EQ(linesStartingWith("Vorlix Notifications: "),
            (CallTexts{"Vorlix Notifications: VorlixInitResult(unavailable)", "Vorlix Notifications: VorlixInitResult(ready)"}));
}

// The same bridge with the session of the local backend's auth service.
struct VorlixManagerLocalBackendTest : testing::LocalBackendFixture<> {
  // Members are initialized in declaration order, so device and client have to stay above the
  // manager built from them.
  SdkPushDevice device;
  std::shared_ptr<platform::supabase::SupabaseClient> client = makeClient(std::make_shared<tk::InMemoryPreferencesStore>());
  std::shared_ptr<VorlixManager> manager = std::make_shared<VorlixManager>(device.vorlixDependencies(client));
};

TEST_F(VorlixManagerLocalBackendTest, IdentifiesTheSignedUpUserAndLogsOutAtSignOut) {
  manager->init();
  const auto signedUp = await(client->auth().signUp("lea@b.test", "password-1"));
  ASSERT_TRUE(signedUp.session.has_value());
  const auto userId = signedUp.session->user.id;
  // Lets the sign-up reach the manager, which hears of it through the session and not from this
  // test.
  loop.runUntilIdle();
  EXPECT_EQ(device.vorlixHost.identifiedExternalId(), userId);
  EXPECT_EQ(device.coreCalls("identify"),
            CallTexts{R"({"externalId":")" + userId + R"(","attributes":{"email":"lea@b.test"}})"});

  await(manager->updateUserAttributes("fr", profileNamed("Léa")));
  EXPECT_EQ(device.coreCalls("updateUser").size(), 1U);

  await(client->auth().signOut());
  loop.runUntilIdle();
  EXPECT_EQ(device.vorlixHost.methodsOn(VorlixHost::kCoreChannel), (CallTexts{"identify", "updateUser", "logout"}));
  EXPECT_EQ(device.vorlixHost.identifiedExternalId(), std::nullopt);
}

}  // namespace
}  // namespace quorvel
