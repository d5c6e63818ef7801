/*
 * Drives the push host through the app's own client, joined by an in-process bridge, with a fake
 * clock and an event loop moved by hand. Calls travel from the client over the bridge to the host,
 * which may ask the fixture's prompt, and answers arrive once the loop has run. Permission, tokens
 * and topics are kept in a data directory, so dropping the host and starting another on the same
 * directory plays a second run of the app. Tests that need a fresh device clear that directory
 * before they restart. Pushes, token rotations and refresh errors go the other way, from direct
 * calls on the host to the client's streams.
 */
#include "platform/host/push_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/channel_push_messaging.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::host {
namespace {

using plugins::ChannelPushMessaging;
using plugins::PushMessage;
using PushStatus = plugins::PushMessaging::AuthorizationStatus;
using std::chrono::milliseconds;

// The host on a test clock with the app's client over a bridge, its data
// directory removed with the test. The prompt answers `allow`, or waits for
// the test while `hold` is set.
struct PushHostTest : ::testing::Test {
  std::filesystem::path pushDirectory = std::filesystem::temp_directory_path() / ("quorvel-push-" + tk::uuidV4());
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  // Counts prompts over the whole test; restart does not reset it.
  int asked = 0;
  bool allow = true;
  bool hold = false;
  // Engaged only after a prompt was shown while hold was set, so run the loop before completing
  // it.
  std::optional<tk::Completer<bool>> question;
  // Read each time a host starts, so a change takes effect at the next restart. nullopt means the
  // device never registers.
  std::optional<tk::Clock::Monotonic> registrationDelay = PushHost::kDefaultRegistrationDelay;
  // The initialiser calls startHost, which reads the directory, the bridge and the delay, so those
  // members must be declared above this one.
  std::shared_ptr<PushHost> host = startHost();
  ChannelPushMessaging app{bridge.app()};

  ~PushHostTest() override { std::filesystem::remove_all(pushDirectory); }

  std::shared_ptr<PushHost> startHost() {
    return PushHost::start({.messenger = bridge.host(),
                            .dataDirectory = pushDirectory,
                            .prompt =
                                [this] {
                                  // Counted before the hold check, so a prompt that is left open
                                  // or fails later counts too.
                                  ++asked;
                                  if (!hold) return tk::Future<bool>::value(allow);
                                  question.emplace();
                                  return question->future();
                                },
                            .registrationDelay = registrationDelay});
  }
  // The host run again on the same device.
  void restart() {
    // The old host is let go first. Assigning straight away would start the new one while the old
    // one was still alive on the same bridge and directory.
    host.reset();
    host = startHost();
  }
  template <class T>
  T settled(const tk::Future<T>& future) {
    return tk::testing::settle(loop, future);
  }
  PushStatus request() { return settled(app.requestPermission({})).authorizationStatus; }
  PushStatus status() { return settled(app.getNotificationSettings()).authorizationStatus; }
  // The failure's code, or "" when the call did not fail with PlatformException.
  template <class T>
  std::string failureCode(const tk::Future<T>& future) {
    // The loop has to run first so that the call is finished when get is called. Other exceptions
    // end up as "" too, so an expected code cannot be matched by the wrong kind of failure.
    loop.runUntilIdle();
    try {
      future.get();
    } catch (const tk::PlatformException& error) {
      return error.code();
    } catch (...) {
    }
    return "";
  }
};

TEST_F(PushHostTest, TheQuestionIsAskedOnceAndItsAnswerKeptAcrossRuns) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    // The directory is cleared before the restart so that the new host finds no answer from the
    // previous pass or the fixture's first host.
    std::filesystem::remove_all(pushDirectory);
    restart();
    asked = 0;
    allow = allowed;
    const PushStatus answer = allowed ? PushStatus::authorized : PushStatus::denied;
    EXPECT_EQ(status(), PushStatus::notDetermined);
    // Reading the status must not bring up the question.
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(request(), answer);
    EXPECT_EQ(request(), answer);
    EXPECT_EQ(asked, 1);

    // The second run has to take its answer from the data directory: the count stays at 1 although
    // request is called again.
    restart();
    EXPECT_EQ(status(), answer);
    EXPECT_EQ(request(), answer);
    EXPECT_EQ(asked, 1);
  }
  ASSERT_FALSE(host->calls().empty());
  // The last call this host recorded is the request made after the restart. Default options must
  // arrive with each flag spelled out: alert, badge and sound on, the rest off.
  EXPECT_EQ(host->calls().back().arguments, (tk::EncodableMap{{"alert", true},
                                                              {"badge", true},
                                                              {"sound", true},
                                                              {"provisional", false},
                                                              {"criticalAlert", false},
                                                              {"announcement", false},
                                                              {"carPlay", false},
                                                              {"providesAppNotificationSettings", false}}));
}

TEST_F(PushHostTest, RequestsWhileTheQuestionShowsShareItsAnswerAndAFailedOneIsAskedAgain) {
  hold = true;
  // Both requests are sent before the loop runs, so the second arrives while the first question is
  // still open.
  auto first = app.requestPermission({});
  auto second = app.requestPermission({});
  loop.runUntilIdle();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(first.isDone());
  question->complete(false);
  EXPECT_EQ(settled(first).authorizationStatus, PushStatus::denied);
  EXPECT_EQ(settled(second).authorizationStatus, PushStatus::denied);

  // Forgets the denial just saved; with it the next request would be answered without a prompt.
  std::filesystem::remove_all(pushDirectory);
  restart();
  auto failed = app.requestPermission({});
  loop.runUntilIdle();
  // A prompt that fails gives the caller notDetermined instead of an error, and nothing is kept as
  // an answer, so the next request asks again.
  question->completeError(std::runtime_error("prompt not shown"));
  EXPECT_EQ(settled(failed).authorizationStatus, PushStatus::notDetermined);
  hold = false;
  EXPECT_EQ(request(), PushStatus::authorized);
  // One prompt shared by two requests, one that failed and one that was answered make 3.
  EXPECT_EQ(asked, 3);
}

TEST_F(PushHostTest, ProvisionalAloneIsGrantedQuietlyAndAFullRequestAsksAfterIt) {
  // Only provisional is set, with alert, badge and sound off, so the grant comes without a prompt.
  EXPECT_EQ(settled(app.requestPermission({.alert = false, .badge = false, .sound = false, .provisional = true}))
                .authorizationStatus,
            PushStatus::provisional);
  EXPECT_EQ(asked, 0);
  // A provisional grant is not a final answer: a request with the default options still asks.
  EXPECT_EQ(request(), PushStatus::authorized);
  EXPECT_EQ(asked, 1);
}

TEST_F(PushHostTest, TheDeviceTokenComesAfterTheRegistrationDelayEveryRunAndStaysTheSame) {
  EXPECT_EQ(settled(app.getAPNSToken()), std::nullopt);
  // The registration token depends on the device token, so asking too early is an error, while
  // getAPNSToken merely answers none.
  EXPECT_EQ(failureCode(app.getToken()), "no-device-token");
  // At 999 ms there is still no token and one more millisecond brings it, which pins the default
  // delay to exactly 1000 ms.
  clock.advance(milliseconds(999));
  EXPECT_EQ(settled(app.getAPNSToken()), std::nullopt);
  clock.advance(milliseconds(1));
  const auto device = settled(app.getAPNSToken());
  ASSERT_TRUE(device.has_value());
  EXPECT_EQ(device->size(), 64U);

  const auto token = settled(app.getToken());
  ASSERT_TRUE(token.has_value());
  EXPECT_EQ(settled(app.getToken()), token);

  // The delay runs again in the new host, yet afterwards both tokens equal those of the first run,
  // so they were kept and not drawn anew.
  restart();
  EXPECT_EQ(settled(app.getAPNSToken()), std::nullopt);
  clock.advance(PushHost::kDefaultRegistrationDelay);
  EXPECT_EQ(settled(app.getAPNSToken()), device);
  EXPECT_EQ(settled(app.getToken()), token);

  // Must be set before the restart, since startHost reads it.
  registrationDelay.reset();  // a simulator never registers
  std::filesystem::remove_all(pushDirectory);
  restart();
  clock.advance(std::chrono::hours(1));
  EXPECT_EQ(settled(app.getAPNSToken()), std::nullopt);
}

TEST_F(PushHostTest, ARotatedTokenReachesEveryListenerOfTheAppAndIsKept) {
  clock.advance(PushHost::kDefaultRegistrationDelay);
  const auto first = settled(app.getToken());
  std::vector<std::string> seenByOne;
  std::vector<std::string> seenByOther;
  // Both listeners stay in place while failTokenRefresh is called further down, so they need a
  // handler for that error.
  const auto ignored = [](std::exception_ptr) {};
  auto one = app.onTokenRefresh().listen([&](const std::string& token) { seenByOne.push_back(token); }, ignored);
  auto other = app.onTokenRefresh().listen([&](const std::string& token) { seenByOther.push_back(token); }, ignored);
  // Lets pending listen messages be delivered before the rotation, which could otherwise come too
  // early for the listeners.
  loop.runUntilIdle();

  // The returned token is the new one, so the test can compare it with what the listeners and
  // getToken give.
  const auto rotated = host->rotateRegistrationToken();
  loop.runUntilIdle();
  EXPECT_NE(std::optional(rotated), first);
  EXPECT_EQ(seenByOne, std::vector<std::string>{rotated});
  EXPECT_EQ(seenByOther, std::vector<std::string>{rotated});
  EXPECT_EQ(settled(app.getToken()), rotated);

  std::vector<std::string> errors;
  // An error on the stream arrives as an exception_ptr, and only rethrowing it gives access to its
  // code.
  auto failing = app.onTokenRefresh().listen([](const std::string&) {},
                                             [&](std::exception_ptr error) {
                                               try {
                                                 std::rethrow_exception(error);
                                               } catch (const tk::PlatformException& e) {
                                                 errors.push_back(e.code());
                                               }
                                             });
  host->failTokenRefresh("token-refresh-failed", "offline");
  loop.runUntilIdle();
  EXPECT_EQ(errors, std::vector<std::string>{"token-refresh-failed"});

  // The rotated token, not the first one, must be what the next run hands out.
  restart();
  clock.advance(PushHost::kDefaultRegistrationDelay);
  EXPECT_EQ(settled(app.getToken()), rotated);
}

TEST_F(PushHostTest, TopicNamesAreCheckedAndSubscriptionsKept) {
  // A valid name still fails before registration, so the bad names below are tried only after the
  // delay has passed.
  EXPECT_EQ(failureCode(app.subscribeToTopic("global")), "no-device-token");
  clock.advance(PushHost::kDefaultRegistrationDelay);
  // Refused are an empty name, a space, a slash and a name of 901 characters.
  for (const std::string& bad : std::vector<std::string>{"", "fr en", "news/fr", std::string(901, 'a')}) {
    EXPECT_EQ(failureCode(app.subscribeToTopic(bad)), "invalid-argument") << bad;
  }
  settled(app.subscribeToTopic("global"));
  settled(app.subscribeToTopic("fr"));
  // Shows the allowed characters beside letters and digits: hyphen, underscore, dot, tilde and
  // percent.
  settled(app.subscribeToTopic("a-Z_0.9~%"));
  // Subscribing twice succeeds and leaves a single entry, so four calls give three topics.
  settled(app.subscribeToTopic("fr"));
  EXPECT_EQ(host->topics(), (std::set<std::string>{"a-Z_0.9~%", "fr", "global"}));
  restart();
  EXPECT_EQ(host->topics(), (std::set<std::string>{"a-Z_0.9~%", "fr", "global"}));
}

TEST_F(PushHostTest, PushesReachTheirStreamsAndTheLaunchPushIsGivenOnce) {
  const PushMessage shown{.messageId = "m1",
                          .data = {{"sheet_id", "42"}},
                          .notification = PushMessage::Notification{.title = "Révise", .body = "Ta fiche"}};
  // Data without a notification part, and no message id; it must still pass through unchanged.
  const PushMessage silent{.data = {{"vorlix", "1"}}};
  std::vector<PushMessage> received;
  std::vector<PushMessage> opened;
  auto onMessage = app.onMessage().listen([&](const PushMessage& m) { received.push_back(m); });
  auto onOpened = app.onMessageOpenedApp().listen([&](const PushMessage& m) { opened.push_back(m); });
  loop.runUntilIdle();

  host->receiveInForeground(shown);
  host->receiveInForeground(silent);
  // An opened push goes only to onMessageOpenedApp: received stays at the two foreground messages,
  // in the order they came.
  host->openFromBackground(silent);
  loop.runUntilIdle();
  EXPECT_EQ(received, (std::vector<PushMessage>{shown, silent}));
  EXPECT_EQ(opened, std::vector<PushMessage>{silent});

  EXPECT_EQ(settled(app.getInitialMessage()), std::nullopt);
  host->setLaunchMessage(shown);
  // Reading the launch message uses it up, so the second read gives none.
  EXPECT_EQ(settled(app.getInitialMessage()), shown);
  EXPECT_EQ(settled(app.getInitialMessage()), std::nullopt);
}

TEST_F(PushHostTest, AnUnreadableStateFileCountsAsAFirstStartAndUnknownMethodsAreNotImplemented) {
  // State is read when a host starts, so the file is written between the end of one host and the
  // start of the next.
  host.reset();
  std::filesystem::create_directories(pushDirectory);
  // The JSON breaks off after a comma but already names "authorized". A host that used the
  // readable part would report that status instead of notDetermined.
  std::ofstream(pushDirectory / PushHost::kFileName) << R"({"authorizationStatus": "authorized", )";
  host = startHost();
  EXPECT_EQ(status(), PushStatus::notDetermined);

  // A plain channel with the client's own name reaches the same host with a method it does not
  // handle.
  auto unknown = tk::MethodChannel(ChannelPushMessaging::kChannelName, bridge.app()).invokeMethod("deleteToken");
  loop.runUntilIdle();
  EXPECT_THROW(unknown.get(), tk::MissingPluginException);
}

}  // namespace
}  // namespace platform::host
