/*
 * Runs the SDK's public facades against a recording host, with real method channel classes and a
 * bridge in between, so the tests see the exact JSON that goes over the wire. The host journals
 * each call that reaches it and answers from its settings, or from a script when a test sets one.
 * The facades are shared instances, so each test swaps the platform implementations behind them
 * for its own lifetime. Two policies are pinned down: guarded operations complete with a fallback
 * whatever the host does, while identify and updateUser hand errors to the caller. Futures make
 * progress only when the loop runs, so results are read after settling or draining it.
 */
#include "platform/host/vorlix_recording_host.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "packages/vorlix_analytics/vorlix_analytics.hpp"
#include "packages/vorlix_analytics/vorlix_analytics_method_channel.hpp"
#include "packages/vorlix_core/argument_error.hpp"
#include "packages/vorlix_core/scoped_platform.hpp"
#include "packages/vorlix_core/vorlix_core.hpp"
#include "packages/vorlix_core/vorlix_core_method_channel.hpp"
#include "packages/vorlix_core/vorlix_push.hpp"
#include "packages/vorlix_notifications/vorlix_notifications.hpp"
#include "packages/vorlix_notifications/vorlix_notifications_method_channel.hpp"
#include "packages/vorlix_support/vorlix_support.hpp"
#include "packages/vorlix_support/vorlix_support_method_channel.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::host {
namespace {

using SdkJson = nlohmann::ordered_json;
using Host = VorlixRecordingHost;
using vorlix::VorlixInitResult;
using vorlix::VorlixInitStatus;
using vorlix::VorlixUnavailableReason;

// The SDK's facades over a bridge to the recording host, the default
// implementations put in place for the test.
struct VorlixRecordingHostTest : ::testing::Test {
  // Declaration order matters: the loop needs the clock, the host needs the bridge, and the scoped
  // platforms come later so that they are taken down while the bridge and host still exist.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  Host host{bridge.host()};
  // Puts the channel implementation behind the shared facade for as long as this member lives. The
  // app id given here is the one configure sends.
  vorlix::ScopedPlatform<vorlix::VorlixCorePlatform> corePlatform{
      std::make_shared<vorlix::VorlixCoreMethodChannel>(bridge.app(), "6f1c2a3e-1111-4222-8333-944455556666")};
  vorlix::ScopedPlatform<vorlix::VorlixAnalyticsPlatform> analyticsPlatform{
      std::make_shared<vorlix::VorlixAnalyticsMethodChannel>(bridge.app())};
  vorlix::ScopedPlatform<vorlix::VorlixNotificationsPlatform> notificationsPlatform{
      std::make_shared<vorlix::VorlixNotificationsMethodChannel>(bridge.app())};
  vorlix::ScopedPlatform<vorlix::VorlixSupportPlatform> supportPlatform{
      std::make_shared<vorlix::VorlixSupportMethodChannel>(bridge.app())};
  vorlix::VorlixCore& core = vorlix::VorlixCore::instance();
  vorlix::VorlixPush& push = vorlix::VorlixPush::instance();
  vorlix::VorlixAnalytics& analytics = vorlix::VorlixAnalytics::instance();
  vorlix::VorlixNotifications& notifications = vorlix::VorlixNotifications::instance();
  vorlix::VorlixSupport& support = vorlix::VorlixSupport::instance();

  // Runs the loop until the future is done and returns its value, so a test reads like a sequence
  // of plain calls.
  template <class T>
  T settled(const tk::Future<T>& future) {
    return tk::testing::settle(loop, future);
  }
};

TEST_F(VorlixRecordingHostTest, InitializeAnswersWhatTheSettingsSay) {
  // The settings hold wire strings, not enum values, so the facade's own parsing is part of what
  // is tested.
  host.settings().notifications = {.status = "unavailable", .reason = "disabled"};
  host.settings().support = {.status = "notConfigured"};
  EXPECT_EQ(settled(notifications.initialize()),
            (VorlixInitResult{.status = VorlixInitStatus::unavailable, .reason = VorlixUnavailableReason::disabled}));
  EXPECT_EQ(settled(support.initialize()), (VorlixInitResult{.status = VorlixInitStatus::notConfigured}));

  // A status string the SDK does not know becomes unknown instead of an error.
  host.settings().support = {.status = "warmingUp"};
  EXPECT_EQ(settled(support.initialize()).status, VorlixInitStatus::unknown);
  // A failing call ends in the same unknown result: the guarded initialize does not throw.
  host.failNext(Host::kNotificationsChannel, "initialize");
  EXPECT_EQ(settled(notifications.initialize()).status, VorlixInitStatus::unknown);
}

TEST_F(VorlixRecordingHostTest, JournalsWhatTheFacadesSendAndKeepsTheIdentity) {
  settled(core.configure());
  settled(core.identify("user-1", {.email = "ana@b.test", .language = "fr", .plan = "premium"}));
  // The host keeps the id from a successful identify until logout, which clears it below.
  EXPECT_EQ(host.identifiedExternalId(), "user-1");
  settled(core.updateUser({.name = "Ana"}));
  settled(core.registerPushToken("ab12", false));
  settled(core.track("sheet_opened"));
  settled(core.track("sheet_shared", SdkJson::object()));
  settled(notifications.start());
  settled(support.presentMessenger());
  settled(core.logout());
  EXPECT_EQ(host.identifiedExternalId(), std::nullopt);

  // The journal is compared in call order and per channel, so start and presentMessenger, made
  // between these calls, do not appear here.
  EXPECT_EQ(host.methodsOn(Host::kCoreChannel),
            (std::vector<std::string>{"configure", "identify", "updateUser", "registerPushToken", "track", "track",
                                      "logout"}));
  // Turns the arguments of each call to one method into JSON text. Key order is therefore part of
  // the comparison: externalId has to come before attributes.
  const auto texts = [&](const char* method) {
    std::vector<std::string> out;
    for (const auto& arguments : host.argumentsOf(Host::kCoreChannel, method)) out.push_back(arguments.dump());
    return out;
  };
  EXPECT_EQ(texts("configure"), std::vector<std::string>{R"({"appId":"6f1c2a3e-1111-4222-8333-944455556666"})"});
  // Only the attributes that were given are sent. The unset name is left out, not written as null.
  EXPECT_EQ(texts("identify"), std::vector<std::string>{
                                   R"({"externalId":"user-1","attributes":{"email":"ana@b.test","language":"fr","plan":"premium"}})"});
  // The caller passes the token and the opt-in flag; the platform name is added on the way.
  EXPECT_EQ(texts("registerPushToken"), std::vector<std::string>{R"({"token":"ab12","platform":"ios","pushOptIn":false})"});
  // Props that were not given and props given as an empty object stay distinct: the first call has
  // no props key, the second sends {}.
  EXPECT_EQ(texts("track"), (std::vector<std::string>{R"({"name":"sheet_opened"})",
                                                      R"({"name":"sheet_shared","props":{}})"}));
  // A call without arguments is journaled as null, not as an empty object.
  EXPECT_EQ(texts("logout"), std::vector<std::string>{"null"});
  // start() was called without options, yet both flags are written out with their defaults, so the
  // host need not know them.
  EXPECT_EQ(host.argumentsOf(Host::kNotificationsChannel, "start").at(0).dump(),
            R"({"requestPushPermission":false,"installsNotificationDelegate":true})");
  EXPECT_EQ(host.methodsOn(Host::kSupportChannel), std::vector<std::string>{"presentMessenger"});
}

TEST_F(VorlixRecordingHostTest, PushesSendTitleAndBodyOnlyWhenGivenAndANullAnswerIsFalse) {
  // Without a script the host answers true when the data has a vorlix key and false when it does
  // not, as the sheet_id message shows.
  EXPECT_TRUE(settled(push.handleTap({{"vorlix", "campaign-1"}})));
  EXPECT_FALSE(settled(push.handleMessage({{"sheet_id", "4"}})));
  EXPECT_TRUE(settled(push.handleForeground({{"vorlix", "c"}}, "Title", "Body")));
  EXPECT_TRUE(settled(push.handleForeground({{"vorlix", "d"}})));
  // Both foreground calls return true, so only the journaled arguments show that the second one
  // has no title or body keys at all.
  const auto sent = host.argumentsOf(Host::kCoreChannel, "handlePushForeground");
  ASSERT_EQ(sent.size(), 2U);
  EXPECT_EQ(sent[0].dump(), R"({"data":{"vorlix":"c"},"title":"Title","body":"Body"})");
  EXPECT_EQ(sent[1].dump(), R"({"data":{"vorlix":"d"}})");

  // This data has the vorlix key and would get true by default, so the false below can only come
  // from the scripted null.
  host.script(Host::kCoreChannel, "handlePushTap", Host::Scripted::answer(nullptr));
  EXPECT_FALSE(settled(push.handleTap({{"vorlix", "campaign-2"}})));
}

TEST_F(VorlixRecordingHostTest, BlankKeysIdsAndTokensSendNothing) {
  {
    // The blank key is in place only inside this block; afterwards the fixture's platform serves
    // the facade again. configure is guarded, so it settles without an error even though nothing
    // is sent.
    vorlix::ScopedPlatform<vorlix::VorlixCorePlatform> blankKey(
        std::make_shared<vorlix::VorlixCoreMethodChannel>(bridge.app(), "   "));
    settled(core.configure());
  }
  // The facade reports a blank id through the future: the call itself returns, and the error comes
  // out only at get().
  auto blankId = core.identify("   ", {});
  loop.runUntilIdle();
  try {
    blankId.get();
    ADD_FAILURE() << "a blank id was accepted";
  } catch (const vorlix::ArgumentError& error) {
    // The error carries the value as it was passed, spaces included, not a trimmed copy.
    EXPECT_EQ(error.parameter(), "externalId");
    EXPECT_EQ(error.message(), "must not be blank");
    EXPECT_EQ(error.value(), "   ");
  }
  // Unlike identify, this is a guarded operation, so a token that is refused completes quietly and
  // only the empty journal shows it.
  settled(core.registerPushToken("", true));
  EXPECT_TRUE(host.calls().empty());

  // The channel class refuses on its own too, with the texts callers see.
  vorlix::VorlixCoreMethodChannel channel(bridge.app(), "");
  // Here the error is thrown by the call itself, before there is a future, so no loop run is
  // needed. ignore() drops the future in case a call is accepted after all. A tab counts as blank
  // just like a space.
  for (const auto& [call, parameter, message] : std::vector<std::tuple<std::function<void()>, std::string, std::string>>{
           {[&] { channel.configure().ignore(); }, "appId", "ne doit pas être vide"},
           {[&] { channel.identify(" \t", {}).ignore(); }, "externalId", "must not be blank"},
           {[&] { channel.registerPushToken(" ", true).ignore(); }, "token", "must not be blank"},
       }) {
    try {
      call();
      ADD_FAILURE() << parameter << " was accepted";
    } catch (const vorlix::ArgumentError& error) {
      EXPECT_EQ(error.parameter(), parameter);
      EXPECT_EQ(error.message(), message);
    }
  }
  // Drains the loop first, so that a message still queued would be in the journal when it is
  // checked.
  loop.runUntilIdle();
  EXPECT_TRUE(host.calls().empty());
}

// Every guarded operation, whatever the native side does, completes with its fallback.
TEST_F(VorlixRecordingHostTest, GuardedOperationsFallBackWhateverTheAnswer) {
  // channel and method name the wire call that run is expected to make; the loop below scripts its
  // answers under that pair, so a wrong pair would leave the operation unscripted.
  struct Operation {
    const char* channel;
    const char* method;
    std::function<tk::Future<std::string>()> run;
  };
  // These adapters bring the different result types down to text so that one table can hold them
  // all. They take the future by value because a coroutine can outlive the call that started it,
  // and its frame must own what it awaits. They capture nothing for the same reason.
  const auto done = [](tk::Future<void> f) -> tk::Future<std::string> {
    co_await f;
    co_return "done";
  };
  const auto flag = [](tk::Future<bool> f) -> tk::Future<std::string> { co_return (co_await f) ? "true" : "false"; };
  const auto init = [](tk::Future<VorlixInitResult> f) -> tk::Future<std::string> {
    co_return (co_await f).toString();
  };
  // Thirteen operations meet five answers each, 65 runs in all. identify and updateUser are left
  // out because they pass errors on.
  const std::vector<Operation> operations{
      {Host::kCoreChannel, "configure", [&] { return done(core.configure()); }},
      {Host::kCoreChannel, "track", [&] { return done(core.track("x", SdkJson{{"n", 1}})); }},
      {Host::kCoreChannel, "logout", [&] { return done(core.logout()); }},
      {Host::kCoreChannel, "registerPushToken", [&] { return done(core.registerPushToken("tok", true)); }},
      {Host::kCoreChannel, "handlePushTap", [&] { return flag(push.handleTap({{"vorlix", "1"}})); }},
      {Host::kCoreChannel, "handlePushForeground", [&] { return flag(push.handleForeground({{"vorlix", "1"}})); }},
      {Host::kCoreChannel, "handlePushMessage", [&] { return flag(push.handleMessage({{"vorlix", "1"}})); }},
      {Host::kAnalyticsChannel, "screen", [&] { return done(analytics.screen("/sheets")); }},
      {Host::kAnalyticsChannel, "recordBridgedError",
       [&] {
         return done(analytics.recordError(std::make_exception_ptr(std::runtime_error("boom")), tk::StackTrace()));
       }},
      {Host::kNotificationsChannel, "initialize", [&] { return init(notifications.initialize()); }},
      {Host::kNotificationsChannel, "start", [&] { return done(notifications.start()); }},
      {Host::kSupportChannel, "initialize", [&] { return init(support.initialize()); }},
      {Host::kSupportChannel, "presentMessenger", [&] { return done(support.presentMessenger()); }},
  };
  // The fallback depends on the result type alone: false for the push handlers, unknown for
  // initialize, and plain completion for the rest.
  const auto fallbackOf = [](const std::string& method) -> std::string {
    if (method.starts_with("handlePush")) return "false";
    if (method == "initialize") return "VorlixInitResult(unknown)";
    return "done";
  };
  // Failure labels print the number of the answer, counted from zero: "track answer #3" is the run
  // without a handler.
  enum class Answer { value, platformError, notImplemented, noHandler, heldThenFailing };
  for (const auto& op : operations) {
    for (const auto answer : {Answer::value, Answer::platformError, Answer::notImplemented, Answer::noHandler,
                              Answer::heldThenFailing}) {
      const auto label = std::string(op.method) + " answer #" + std::to_string(static_cast<int>(answer));
      switch (answer) {
        case Answer::value:
          // A string is neither the flag nor the map that the typed operations expect, so this
          // tests a successful reply of the wrong type.
          host.script(op.channel, op.method, Host::Scripted::answer("not what was asked"));
          break;
        case Answer::platformError:
          host.script(op.channel, op.method, Host::Scripted::platformError());
          break;
        case Answer::notImplemented:
          host.script(op.channel, op.method, Host::Scripted::notImplemented());
          break;
        case Answer::noHandler:
          // Takes the whole channel away, not just one method, so no script is involved in this
          // case.
          host.serve(op.channel, false);
          break;
        case Answer::heldThenFailing:
          host.script(op.channel, op.method, Host::Scripted::held());
          break;
      }
      auto result = op.run();
      loop.runUntilIdle();
      // A held reply must leave the operation pending; completing early would mean that it did not
      // wait for the host. Only then is the reply failed and the loop run again to deliver it.
      if (answer == Answer::heldThenFailing) {
        EXPECT_FALSE(result.isDone()) << label;
        // Exactly one held call also proves that the operation reached the scripted method, and
        // that earlier rounds left none behind.
        ASSERT_EQ(host.heldCount(), 1U) << label;
        host.failHeld();
        loop.runUntilIdle();
      }
      ASSERT_TRUE(result.isDone()) << label;
      EXPECT_FALSE(result.hasError()) << label;
      // get() would rethrow a stored error and end the test, so it is skipped after a failure and
      // the other operations still run.
      if (!result.hasError()) EXPECT_EQ(result.get(), fallbackOf(op.method)) << label;
      // Undoes both kinds of setup whichever was used, so the next answer starts from a served
      // channel without a script.
      host.unscript(op.channel, op.method);
      host.serve(op.channel, true);
    }
  }
}

TEST_F(VorlixRecordingHostTest, IdentifyAndUpdateUserPassErrorsOn) {
  settled(core.identify("user-1", {}));
  // Fails one identify only. The host must not take over the id of a failed call, so user-1 from
  // the line above is still the identity afterwards.
  host.failNext(Host::kCoreChannel, "identify", "NETWORK", "offline");
  auto failed = core.identify("user-2", {});
  loop.runUntilIdle();
  EXPECT_THROW(failed.get(), tk::PlatformException);
  EXPECT_EQ(host.identifiedExternalId(), "user-1");

  // An error that arrives long after the call has to reach the caller as well, not just one that
  // comes at once.
  host.script(Host::kCoreChannel, "updateUser", Host::Scripted::held());
  auto held = core.updateUser({.name = "Ana"});
  loop.runUntilIdle();
  EXPECT_FALSE(held.isDone());
  host.failHeld("SDK_ERROR", "late");
  loop.runUntilIdle();
  EXPECT_THROW(held.get(), tk::PlatformException);

  // Without a handler the exception type changes to MissingPluginException, and it too is passed
  // on unchanged.
  host.serve(Host::kCoreChannel, false);
  auto unplugged = core.updateUser({});
  loop.runUntilIdle();
  EXPECT_THROW(unplugged.get(), tk::MissingPluginException);
}

TEST_F(VorlixRecordingHostTest, WithoutAnyMessengerEveryGuardedCallFallsBack) {
  // These channel objects get no messenger at all. They cover the fixture's platforms until the
  // end of the test, when the earlier ones come back.
  vorlix::ScopedPlatform<vorlix::VorlixCorePlatform> core0(std::make_shared<vorlix::VorlixCoreMethodChannel>());
  vorlix::ScopedPlatform<vorlix::VorlixSupportPlatform> support0(
      std::make_shared<vorlix::VorlixSupportMethodChannel>());
  EXPECT_FALSE(settled(push.handleTap({})));
  settled(support.presentMessenger());
  // A default-constructed result is the fallback, the same unknown status that a failed initialize
  // gives.
  EXPECT_EQ(settled(support.initialize()), VorlixInitResult{});
  // identify stays unguarded even here: it fails with the same exception as a channel nobody
  // serves.
  auto identify = core.identify("user-1", {});
  loop.runUntilIdle();
  EXPECT_THROW(identify.get(), tk::MissingPluginException);
}

}  // namespace
}  // namespace platform::host
