/*
 * Drives ChannelVorlixCore and ChannelVorlixPush without a native side, mostly through a function
 * that takes the method name and JSON arguments and returns a future. The function stores what it
 * was given in the fixture's list, and the tests compare that list with exact JSON text. Calls are
 * started first, then the event loop is run until idle, and only then are the futures and the list
 * checked. One test uses a real method channel over an in-memory bridge instead, so the arguments
 * also pass through the codec. The last test reads initialization answers and needs no loop.
 */
#include "packages/vorlix_core/channel_vorlix_core.hpp"
#include "packages/vorlix_core/channel_vorlix_push.hpp"
#include "packages/vorlix_core/vorlix_init_result.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace {

using Json = nlohmann::ordered_json;

// Shared ground for the channel tests. The clock is declared before the loop because members are
// initialized in declaration order and the loop is built from the clock. Recorded calls keep the
// order in which they were made, so tests can index them.
struct ChannelVorlixCoreTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::vector<std::pair<std::string, Json>> sent;
  int uncaught = 0;

  ChannelVorlixCoreTest() {
    // Counts the errors that reach the loop's handler, so a test can assert that a swallowed
    // failure did not resurface there.
    loop.setUncaughtErrorHandler([this](std::exception_ptr) { ++uncaught; });
  }
};

TEST_F(ChannelVorlixCoreTest, SendsTrackWithNameAndPropsOnlyWhenGiven) {
  vorlix::ChannelVorlixCore core([this](std::string method, Json arguments) {
    sent.emplace_back(std::move(method), std::move(arguments));
    return tk::Future<Json>::value(nullptr);
  });
  // The two calls differ only in the optional, so the second one shows that absent props leave the
  // key out instead of sending it as null.
  auto withProps = core.track("sheet_opened", Json{{"id", 4}});
  auto without = core.track("support_opened", std::nullopt);
  loop.runUntilIdle();

  EXPECT_TRUE(withProps.isDone());
  EXPECT_TRUE(without.isDone());
  // An ASSERT, not an EXPECT: the lines below index the list and would read past its end if a call
  // were absent.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, "track");
  // The text comparison is exact because ordered_json keeps insertion order: "name" has to be
  // written before "props".
  EXPECT_EQ(sent[0].second.dump(), R"({"name":"sheet_opened","props":{"id":4}})");
  EXPECT_EQ(sent[1].second.dump(), R"({"name":"support_opened"})");
}

// Covers three moments of failure: while the call is being started, in a future that has already
// failed, and in a future that fails only after the loop has gone idle once.
TEST_F(ChannelVorlixCoreTest, EveryFailureIsSwallowed) {
  tk::Completer<Json> pending;
  int call = 0;
  vorlix::ChannelVorlixCore core([&](std::string, Json) -> tk::Future<Json> {
    // The counter ties each outcome to the order of the calls: "a" gets 0 and throws, "b" gets 1
    // and receives a failed future, "c" gets 2 and waits on the completer.
    switch (call++) {
      case 0:
        throw std::runtime_error("MissingPluginException: no handler");
      case 1:
        return tk::Future<Json>::error(std::runtime_error("PlatformException"));
      default:
        return pending.future();
    }
  });
  auto thrown = core.track("a", std::nullopt);
  auto failed = core.track("b", std::nullopt);
  auto late = core.track("c", std::nullopt);
  loop.runUntilIdle();
  EXPECT_TRUE(thrown.isDone());
  EXPECT_FALSE(thrown.hasError());
  EXPECT_FALSE(failed.hasError());
  // The third call must still be waiting here; otherwise the failure below would not test a late
  // error.
  EXPECT_FALSE(late.isDone());

  pending.completeError(std::runtime_error("channel closed"));
  loop.runUntilIdle();
  EXPECT_TRUE(late.isDone());
  EXPECT_FALSE(late.hasError());
  EXPECT_EQ(uncaught, 0);
}

// Without a function to call, track still has to complete without an error, just as it does when
// the native side fails.
TEST_F(ChannelVorlixCoreTest, AnUnconnectedChannelCompletesNormally) {
  vorlix::ChannelVorlixCore core(nullptr);
  auto result = core.track("a", std::nullopt);
  loop.runUntilIdle();
  EXPECT_TRUE(result.isDone());
  EXPECT_FALSE(result.hasError());
}

// The host end and the app end use the same channel name on one bridge. The first half checks what
// arrives after encoding and decoding, the second what the caller sees once the handler is
// removed.
TEST_F(ChannelVorlixCoreTest, TrackCrossesTheChannelEncodedAndAMissingHostIsNeutral) {
  tk::MessengerBridge bridge;
  std::vector<std::string> received;
  tk::MethodChannel host(vorlix::ChannelVorlixCore::kChannelName, bridge.host());
  host.setMethodCallHandler([&](tk::MethodCall call) {
    received.push_back(call.method + " " + call.arguments.toJson().value().dump());
  });
  vorlix::ChannelVorlixCore core(tk::MethodChannel(vorlix::ChannelVorlixCore::kChannelName, bridge.app()));
  // 0xFF7BE894 is 4286310548, above the signed 32-bit maximum of 2147483647, so the test also
  // shows that such a number survives the codec without being cut or turned negative.
  auto sent = core.track("sheet_opened", Json{{"id", 4}, {"share", 0xFF7BE894LL}});
  loop.runUntilIdle();
  EXPECT_FALSE(sent.hasError());
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], R"(track {"name":"sheet_opened","props":{"id":4,"share":4286310548}})");

  host.setMethodCallHandler(nullptr);  // nobody serves the channel any more
  auto unserved = core.track("x", std::nullopt);
  loop.runUntilIdle();
  EXPECT_TRUE(unserved.isDone());
  EXPECT_FALSE(unserved.hasError());
  EXPECT_EQ(uncaught, 0);
}

// Whether the future failed with an E (reading the failure marks it handled).

struct CoreCallsTest : ChannelVorlixCoreTest {
  std::exception_ptr failure;  // what the native side answers, when set
  // Returned when no failure is set. Both this and the failure are read at the time of each call,
  // so a test sets them before making the call.
  Json answer = nullptr;
  // Core and push record into the same list, so a test that uses both sees their calls in one
  // sequence.
  vorlix::ChannelVorlixCore core{[this](std::string method, Json arguments) {
    sent.emplace_back(std::move(method), std::move(arguments));
    return failure ? tk::Future<Json>::error(failure) : tk::Future<Json>::value(answer);
  }};
  vorlix::ChannelVorlixPush push{[this](std::string method, Json arguments) {
    sent.emplace_back(std::move(method), std::move(arguments));
    return failure ? tk::Future<Json>::error(failure) : tk::Future<Json>::value(answer);
  }};
};

// Checks the exact arguments of the four identity calls. Fields that were not set, such as name
// and plan in the first call, must not appear in the JSON at all, not even as null.
TEST_F(CoreCallsTest, IdentityCallsSendTheAttributesWithoutAbsentFields) {
  vorlix::VorlixUserAttributes attributes{
      .email = "ana@b.test", .language = "fr", .customAttributes = std::map<std::string, std::string>{{"account_role", "student"}}};
  auto identified = core.identify("user-1", attributes);
  auto updated = core.updateUser({.name = "Ana"});
  auto loggedOut = core.logout();
  auto registered = core.registerPushToken("device-token", true);
  loop.runUntilIdle();

  for (const auto* f : {&identified, &updated, &loggedOut, &registered}) EXPECT_FALSE(f->hasError());
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].first, "identify");
  EXPECT_EQ(sent[0].second.dump(),
            R"({"externalId":"user-1","attributes":{"email":"ana@b.test","language":"fr","customAttributes":{"account_role":"student"}}})");
  EXPECT_EQ(sent[1].first + sent[1].second.dump(), R"(updateUser{"attributes":{"name":"Ana"}})");
  // Logout carries no arguments: the recorded JSON is null, which dumps as "null" right after the
  // method name.
  EXPECT_EQ(sent[2].first + sent[2].second.dump(), "logoutnull");
  EXPECT_EQ(sent[3].first + sent[3].second.dump(),
            R"(registerPushToken{"token":"device-token","platform":"ios","pushOptIn":true})");
}

// Both calls stop before the channel but report it differently: a blank id fails the future with
// std::invalid_argument, while a blank token completes normally.
TEST_F(CoreCallsTest, BlankIdsAndTokensAreRefusedBeforeSending) {
  auto blankId = core.identify(" \t", {});
  auto blankToken = core.registerPushToken("  ", false);
  loop.runUntilIdle();
  EXPECT_TRUE(tk::testing::failedWith<std::invalid_argument>(blankId));
  EXPECT_FALSE(blankToken.hasError());
  EXPECT_TRUE(sent.empty());
}

// With every native call failing, identify and updateUser hand the PlatformException to the
// caller, logout and registerPushToken complete normally, and a push hand-off answers false.
TEST_F(CoreCallsTest, NativeFailuresReachIdentifyAndUpdateUserOnly) {
  failure = std::make_exception_ptr(tk::PlatformException("IDENTIFY_FAILED", "offline"));
  auto identified = core.identify("user-1", {});
  auto updated = core.updateUser({});
  auto loggedOut = core.logout();
  auto registered = core.registerPushToken("t", false);
  auto tapped = push.handleTap(Json{{"k", "v"}});
  loop.runUntilIdle();

  EXPECT_TRUE(tk::testing::failedWith<tk::PlatformException>(identified));
  EXPECT_TRUE(tk::testing::failedWith<tk::PlatformException>(updated));
  EXPECT_FALSE(loggedOut.hasError());
  EXPECT_FALSE(registered.hasError());
  EXPECT_FALSE(tapped.get());
  EXPECT_EQ(uncaught, 0);
}

TEST_F(CoreCallsTest, PushHandOffsAnswerWhetherTheSdkTookThePush) {
  answer = true;
  // A title is given but no body, so the expected arguments below have no "body" key.
  auto foreground = push.handleForeground(Json{{"campaign", "c1"}}, "Title", std::nullopt);
  loop.runUntilIdle();
  EXPECT_TRUE(foreground.get());
  EXPECT_EQ(sent.back().first + sent.back().second.dump(),
            R"(handlePushForeground{"data":{"campaign":"c1"},"title":"Title"})");

  // Only a JSON true counts as taken. A null answer and the string "yes" must both read as false
  // rather than fail the call.
  for (Json notABool : {Json(nullptr), Json("yes")}) {
    answer = notABool;
    auto message = push.handleMessage(Json::object());
    loop.runUntilIdle();
    EXPECT_FALSE(message.get()) << notABool.dump();
  }
  EXPECT_EQ(sent.back().first, "handlePushMessage");
}

// An unrecognized reason is dropped while its status is kept, as with "later"; an unrecognized
// status, or an answer that is not an object, reads as unknown.
TEST(VorlixInitResult, ReadsTheAnswerAndPrintsItself) {
  struct Case {
    Json answer;
    std::string text;
  };
  for (const auto& c : std::vector<Case>{
           {{{"status", "ready"}}, "VorlixInitResult(ready)"},
           {{{"status", "unavailable"}, {"reason", "disabled"}}, "VorlixInitResult(unavailable, disabled)"},
           {{{"status", "notConfigured"}, {"reason", "later"}}, "VorlixInitResult(notConfigured)"},
           {{{"status", "starting"}}, "VorlixInitResult(unknown)"},
           {Json("ready"), "VorlixInitResult(unknown)"},
       }) {
    EXPECT_EQ(vorlix::VorlixInitResult::fromAnswer(c.answer).toString(), c.text) << c.answer.dump();
  }
}

}  // namespace
