/*
 * Tests the notifications plug-in through its channel: a call enters on the app side of the
 * messenger bridge, the plug-in registered on the host side passes it to the framework, and the
 * framework works with whatever core is installed. The tests run the event loop themselves before
 * reading an answer. Framework, plug-in, application and notification centre are process-wide, so
 * the fixture resets them around each test. A scripted core stands behind the tests, save one that
 * puts a local core and an HTTP client in front of a local receiver. Launch, activation and token
 * events go in through the registrar instead of the channel.
 */
#include "plugins/vorlix_notifications/vorlix_notifications_plugin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frameworks/vorlix_notifications/notifications_api.hpp"
#include "frameworks/vorlix_notifications/notifications_shared.hpp"
#include "frameworks/vorlix_notifications/vorlix_notifications.hpp"
#include "packages/vorlix_notifications/vorlix_notifications_method_channel.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/sdk_core/http_client_api.hpp"
#include "platform/sdk_core/local_vorlix_core.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/sdk_core/vorlix_push.hpp"
#include "platform/testing/local_http_receiver.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/ui_device.hpp"
#include "platform/uikit/un_user_notification_center.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/channels/plugin_registrar.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/testing/scoped_environment.hpp"

namespace vorlix::native {
namespace {

using tk::EncodableList;
using tk::EncodableMap;
using tk::EncodableValue;
using tk::testing::settle;
using Json = nlohmann::json;

// Looks at the last request alone. With no request or no body it gives a JSON null, so a
// comparison fails with a readable message instead of reading past the end.
Json sentBody(const ScriptedClientApi& client) {
  if (client.requests().empty() || !client.requests().back().body) return nullptr;
  return Json::parse(*client.requests().back().body);
}

// A fresh process: the framework, the plug-in, the application and the
// notification centre start over; the scripted core has no client until a
// test gives one.
class NotificationsPluginTest : public ::testing::Test {
 protected:
  // The reset comes first, so that nothing an earlier test left behind survives into the core,
  // plug-in and sink set up after it.
  void SetUp() override {
    resetProcess();
    VorlixCore::install(core);
    VorlixNotificationsPlugin::registerWith(registrar);
    // Stands in for the display of messages: only the delivery ids are kept, in the order handed
    // over.
    NotificationsShared::setMessageSink([this](std::vector<InAppMessage> messages) {
      for (auto& message : messages) shown.push_back(std::move(message.deliveryId));
    });
  }
  void TearDown() override {
    VorlixCore::install(nullptr);
    resetProcess();
  }
  // Leaves the installed core alone, so a test can call it between cases and keep its scripted
  // answers, but must then register the plug-in again.
  static void resetProcess() {
    NotificationsShared::resetForTests();
    VorlixNotificationsPlugin::resetForTests();
    VorlixPush::unregister(VorlixProduct::notifications);
    ios::UIApplication::shared().reset();
    ios::UNUserNotificationCenter::current().reset();
    ios::StandardDefaults::standard().reset();
    ios::UIDevice::current().setSystemVersion(ios::UIDevice::kDefaultSystemVersion);
  }

  // Gives the core a new client and returns it, so that a test can script replies and read the
  // requests. A second call replaces the first client.
  std::shared_ptr<ScriptedClientApi> configure() {
    core->lateClient = std::make_shared<ScriptedClientApi>();
    return core->lateClient;
  }
  // Only starts the call; the caller has to run the loop, mostly through settle(), before reading
  // the future.
  tk::Future<EncodableValue> call(const std::string& method, EncodableValue arguments = {}) {
    return channel.invokeMethod(method, std::move(arguments));
  }
  // The error a call answered (its code "none" when it succeeded).
  tk::PlatformException failure(const std::string& method, EncodableValue arguments = {}) {
    const auto answer = call(method, std::move(arguments));
    // Runs what is queued without waiting for outside events, so it suits calls that fail without
    // real network traffic.
    loop.runUntilIdle();
    EXPECT_TRUE(answer.isDone());
    try {
      answer.get();
    } catch (const tk::PlatformException& e) {
      return e;
    } catch (const std::exception& e) {
      ADD_FAILURE() << method << " failed otherwise: " << e.what();
    }
    // Also reached after an unexpected exception, which has by then been recorded as a failure of
    // the test.
    return tk::PlatformException("none");
  }
  // Relies on the scripted core reporting ready without being told to, and fails the calling test
  // otherwise.
  void initialize() { EXPECT_EQ(settle(loop, call("initialize")), EncodableValue(EncodableMap{{"status", "ready"}})); }

  // The order of these members matters: the loop refers to the clock, the registrar and the
  // channel to the bridge, and members are destroyed in reverse.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::PluginRegistrar registrar{bridge.host()};
  tk::MethodChannel channel{"vorlix_notifications", bridge.app()};
  std::shared_ptr<ScriptedVorlixCore> core = std::make_shared<ScriptedVorlixCore>();
  std::vector<std::string> shown;
};

TEST_F(NotificationsPluginTest, BadArgumentsAnswerAtOnceWithTheirTextAndNeverReachTheFramework) {
  // A client is present on purpose: without one, the lack of requests at the end would prove
  // nothing about the argument check.
  auto client = configure();
  struct Case {
    const char* method;
    EncodableValue arguments;
    const char* message;
  };
  // The rows go from no arguments and a list in place of a map, through an absent key and a value
  // of the wrong type, to a text that names no accepted event. The message is the same for each
  // fault of a method, since the app sees these exact words.
  const std::vector<Case> cases{
      {"trackEvent", {}, "event manquant"},
      {"trackEvent", EncodableList{"purchase"}, "event manquant"},
      {"trackEvent", EncodableMap{{"eventName", "x"}}, "event manquant"},
      {"trackEvent", EncodableMap{{"event", 3}}, "event manquant"},
      {"trackEvent", EncodableMap{{"event", "appOpen"}}, "event manquant"},
      {"track", {}, "deliveryId/event manquant"},
      {"track", EncodableMap{{"deliveryId", "d"}}, "deliveryId/event manquant"},
      {"track", EncodableMap{{"event", "opened"}}, "deliveryId/event manquant"},
      {"track", EncodableMap{{"deliveryId", 7}, {"event", "opened"}}, "deliveryId/event manquant"},
      {"track", EncodableMap{{"deliveryId", "d"}, {"event", "viewed"}}, "deliveryId/event manquant"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.arguments.debugString());
    const auto error = failure(c.method, c.arguments);
    EXPECT_EQ(error.code(), "bad_args");
    EXPECT_EQ(error.message(), c.message);
    EXPECT_TRUE(error.details().isNull());
  }
  // Checked once after the loop, which covers all the cases together: neither the client nor the
  // core heard of any of them.
  EXPECT_TRUE(client->requests().empty());
  EXPECT_TRUE(core->calls.empty());
}

TEST_F(NotificationsPluginTest, LooseOptionalArgumentsCountAsAbsent) {
  auto client = configure();
  // A "buttonIndex" that is no 32-bit integer is left out of the report.
  for (const auto& index : {EncodableValue("2"), EncodableValue(1.0), EncodableValue::int64(1LL << 40)}) {
    settle(loop, call("track", EncodableMap{{"deliveryId", "d"}, {"event", "clicked"}, {"buttonIndex", index}}));
    EXPECT_EQ(sentBody(*client), (Json{{"deliveryId", "d"}, {"event", "clicked"}})) << index.debugString();
  }
  // Zero is a real index, the first button, and must not be taken for an absent one.
  settle(loop, call("track", EncodableMap{{"deliveryId", "d"}, {"event", "dismissed"}, {"buttonIndex", 0}}));
  EXPECT_EQ(sentBody(*client), (Json{{"deliveryId", "d"}, {"event", "dismissed"}, {"buttonIndex", 0}}));

  struct Case {
    EncodableMap arguments;
    std::vector<std::string> tracked;  // the core's log: name and property count
  };
  // An unnamed custom event, or one whose name is no text, answers null and tracks nothing.
  // Properties that are no map of texts are dropped as a whole, yet the event is still tracked:
  // {"a": 1} logs plain "level_up", where {"a": "b"} logs "level_up props=1".
  const std::vector<Case> cases{
      {{{"event", "custom_event"}}, {}},
      {{{"event", "custom_event"}, {"eventName", 5}}, {}},
      {{{"event", "custom_event"}, {"eventName", "level_up"}, {"properties", EncodableMap{{"a", "b"}}}},
       {"level_up props=1"}},
      {{{"event", "custom_event"}, {"eventName", "level_up"}, {"properties", EncodableMap{{"a", 1}}}}, {"level_up"}},
      {{{"event", "purchase"}, {"properties", EncodableList{"a"}}}, {"purchase"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EncodableValue(c.arguments).debugString());
    // Each case must see its own calls only, since the core's log grows across the whole test.
    core->calls.clear();
    EXPECT_TRUE(settle(loop, call("trackEvent", c.arguments)).isNull());
    std::vector<std::string> tracked;
    for (const auto& logged : core->calls) {
      // Other calls the core may log are left out of the comparison.
      if (logged.method == "track") tracked.push_back(logged.detail);
    }
    EXPECT_EQ(tracked, c.tracked);
  }
}

TEST_F(NotificationsPluginTest, FrameworkErrorsAnswerTheMethodsCodeWithTheErrorsText) {
  // The expected text is taken from the error itself, so the test checks that it passes through
  // unchanged, not how it is worded.
  const std::string notConfigured = VorlixNotificationsError(VorlixNotificationsError::Code::notConfigured).what();
  struct Case {
    const char* method;
    EncodableValue arguments;
    const char* code;
  };
  // configure() has not been called yet, so each method meets the same framework error and only
  // the code tells them apart. The custom event has no name here, which shows that the lack of a
  // client is reported before the name is looked at.
  const std::vector<Case> cases{
      {"trackEvent", EncodableMap{{"event", "custom_event"}}, "track_event_failed"},
      {"fetchPendingMessages", {}, "fetch_failed"},
      {"track", EncodableMap{{"deliveryId", "d"}, {"event", "opened"}}, "track_failed"},
      {"syncOnAppOpen", {}, "sync_failed"},
      {"presentPendingMessages", {}, "present_failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    const auto error = failure(c.method, c.arguments);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.message(), notConfigured);
    EXPECT_TRUE(error.details().isNull());
  }
  // With a client, a custom event without a name answers null and the core hears nothing.
  configure();
  // Drops whatever the failing calls above logged, so that the empty log below speaks for this one
  // call.
  core->calls.clear();
  EXPECT_TRUE(settle(loop, call("trackEvent", EncodableMap{{"event", "custom_event"}})).isNull());
  EXPECT_TRUE(core->calls.empty());
}

// The host's core and HTTP client against a local receiver for the SDK backend.
TEST_F(NotificationsPluginTest, MessagesAndBackendFailuresCrossTheWireIntoChannelAnswers) {
  platform::testing::LocalHttpReceiver receiver;
  // Set before the core is built, so that its requests go to the receiver.
  tk::testing::ScopedEnvironment backend{"QUORVEL_VORLIX_BACKEND_URL", receiver.baseUrl().c_str()};
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlix_plugin_XXXXXX").string();
  // mkdtemp replaces the X's in place, which is why the pattern is a string of its own with
  // writable data.
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  auto local = std::make_shared<LocalVorlixCore>(dir, clock,
                                                 HttpClientApi::maker(std::make_shared<platform::CurlHttpClient>()));
  local->configure("app-key");
  VorlixCore::install(local);
  // Two replies for one path, used in order: the fetch gets the 200, the sync after it the 503.
  // The last message of the first reply has a channel the framework does not know, "sms", and is
  // absent from the expected list, while its three neighbours still arrive.
  receiver.script(
      NotificationsApi::kMessagesPath,
      {{200, R"([{"id":"m1","campaignId":"c1","deliveryId":"d1","channel":"in_app","content":{},"format":"modal"},
      {"id":"m2","campaignId":"c2","deliveryId":"d2","channel":"mobile_landing","format":"image_only",
       "content":{"title":"Hi","body":null,"imageUrl":"https://img/x.png","deeplink":"quorvel://a","buttons":[]}},
      {"id":"m3","campaignId":"c3","deliveryId":"d3","channel":"in_app","format":"banner",
       "content":{"buttons":[{"label":"Go","action":"deeplink","url":"quorvel://b"},{"label":"No","action":"dismiss"}]}},
      {"id":"bad","campaignId":"c4","deliveryId":"d4","channel":"sms","content":{},"format":"modal"}])"},
       {503, R"({"message":"down for maintenance"})"}});

  const auto answer = tk::testing::awaitDone(loop, call("fetchPendingMessages"));
  // Shows the rules for content: an empty object stays an empty map, the null body of m2
  // disappears, its empty button list stays, and the second button of m3 has no "url" because none
  // was sent.
  const EncodableList expected{
      EncodableMap{{"id", "m1"}, {"campaignId", "c1"}, {"deliveryId", "d1"}, {"channel", "in_app"},
                   {"format", "modal"}, {"content", EncodableMap{}}},
      EncodableMap{{"id", "m2"}, {"campaignId", "c2"}, {"deliveryId", "d2"}, {"channel", "mobile_landing"},
                   {"format", "image_only"},
                   {"content", EncodableMap{{"title", "Hi"}, {"imageUrl", "https://img/x.png"},
                                            {"deeplink", "quorvel://a"}, {"buttons", EncodableList{}}}}},
      EncodableMap{{"id", "m3"}, {"campaignId", "c3"}, {"deliveryId", "d3"}, {"channel", "in_app"},
                   {"format", "banner"},
                   {"content", EncodableMap{{"buttons", EncodableList{EncodableMap{{"label", "Go"},
                                                                                   {"action", "deeplink"},
                                                                                   {"url", "quorvel://b"}},
                                                                      EncodableMap{{"label", "No"},
                                                                                   {"action", "dismiss"}}}}}}},
  };
  EXPECT_EQ(answer, EncodableValue(expected)) << answer.debugString();
  EXPECT_TRUE(shown.empty()) << "a fetch shows nothing";

  // The backend fails: the client's own text comes through as the message.
  const auto failed = call("syncOnAppOpen");
  // The reply comes over a real socket, so the loop has to run until the answer is there; running
  // it until idle could stop too early.
  ASSERT_TRUE(loop.runUntil([&] { return failed.isDone(); }));
  try {
    failed.get();
    ADD_FAILURE() << "no error";
  } catch (const tk::PlatformException& e) {
    EXPECT_EQ(e.code(), "sync_failed");
    ASSERT_TRUE(e.message());
    // Only the status number is looked for, which leaves the rest of the wording free to change.
    EXPECT_NE(e.message()->find("503"), std::string::npos) << *e.message();
  }
  // One request for the fetch and one for the sync, so the failed one was not repeated.
  EXPECT_EQ(receiver.requestsTo(NotificationsApi::kMessagesPath).size(), 2U);

  // Both references to the core held here are given up before its directory is removed.
  VorlixCore::install(nullptr);
  local.reset();
  std::filesystem::remove_all(dir);
}

TEST_F(NotificationsPluginTest, PresentHandsTheFetchedMessagesOn) {
  auto client = configure();
  client->script(
      "GET", NotificationsApi::kMessagesPath,
      {std::string(
          R"([{"id":"m1","campaignId":"c","deliveryId":"d1","channel":"in_app","content":{},"format":"modal"}])")});
  EXPECT_TRUE(settle(loop, call("presentPendingMessages")).isNull());
  // The counterpart of the fetch test, where the sink stays empty: presenting passes the same kind
  // of reply on to it.
  EXPECT_EQ(shown, std::vector<std::string>{"d1"});
}

TEST_F(NotificationsPluginTest, InitializeAnswersEveryResultAsAMapAndNeverFails) {
  struct Case {
    VorlixInitResult result;
    bool coreFails;
    EncodableMap map;
  };
  // The last row has the core report ready and fail at once; the failure wins and the app reads
  // "unknown" instead of an error.
  const std::vector<Case> cases{
      {VorlixInitResult::ready(), false, {{"status", "ready"}}},
      {VorlixInitResult::notConfigured(), false, {{"status", "notConfigured"}}},
      {VorlixInitResult::unavailable(), false, {{"status", "unavailable"}, {"reason", "disabled"}}},
      {VorlixInitResult::unknown(), false, {{"status", "unknown"}}},
      {VorlixInitResult::ready(), true, {{"status", "unknown"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EncodableValue(c.map).debugString() + (c.coreFails ? " (core fails)" : ""));
    core->notificationsAvailability = c.result;
    core->failAvailability = c.coreFails;
    EXPECT_EQ(settle(loop, call("initialize")), EncodableValue(c.map));
    // The cases share one process, so this also shows that a later answer takes back the readiness
    // of the first one.
    EXPECT_EQ(VorlixNotifications::isReady(), c.result.isReady() && !c.coreFails);
  }
}

TEST_F(NotificationsPluginTest, StartSwitchesAreOnUnlessGivenAsFalse) {
  struct Case {
    const char* name;
    EncodableValue arguments;
    bool asksPermission;
    bool delegateInstalled;
  };
  // Only a Boolean false turns a switch off. The text "no" and the number 0 are not Booleans and
  // count as not given, so both switches stay on.
  const std::vector<Case> cases{
      {"no arguments", {}, true, true},
      {"empty map", EncodableMap{}, true, true},
      {"not Booleans", EncodableMap{{"requestPushPermission", "no"}, {"installsNotificationDelegate", 0}}, true, true},
      {"the app's start", EncodableMap{{"requestPushPermission", false}, {"installsNotificationDelegate", true}}, false,
       true},
      {"no delegate", EncodableMap{{"requestPushPermission", false}, {"installsNotificationDelegate", false}}, false,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh start, the permission requests and the delegate of the case before would be
    // counted again. The reset also undoes the registration, hence the next line.
    resetProcess();
    VorlixNotificationsPlugin::registerWith(registrar);
    initialize();
    EXPECT_TRUE(settle(loop, call("start", c.arguments)).isNull());
    EXPECT_EQ(ios::UNUserNotificationCenter::current().authorizationRequests().size(), c.asksPermission ? 1U : 0U);
    EXPECT_EQ(ios::UNUserNotificationCenter::current().delegate() != nullptr, c.delegateInstalled);
    EXPECT_TRUE(NotificationsShared::coordinator().started());
    EXPECT_TRUE(settle(loop, call("stop")).isNull());
    EXPECT_FALSE(NotificationsShared::coordinator().started());
  }
}

TEST_F(NotificationsPluginTest, PlatformVersionAndUnknownMethods) {
  // Differs from the default so that a fixed answer would be noticed; the reset in TearDown() puts
  // the default back.
  ios::UIDevice::current().setSystemVersion("17.2");
  EXPECT_EQ(settle(loop, call("getPlatformVersion")), EncodableValue("iOS 17.2"));
  // A method the plug-in does not handle fails as though no plug-in were there, and so does a
  // known name with a different first letter.
  EXPECT_TRUE(tk::testing::failsWith<tk::MissingPluginException>(loop, call("requestPushAuthorization")));
  EXPECT_TRUE(tk::testing::failsWith<tk::MissingPluginException>(loop, call("GetPlatformVersion")))
      << "names match exactly";
}

TEST_F(NotificationsPluginTest, TheAppsPackageStartsTheFrameworkOnlyAfterAReadyAnswer) {
  auto client = configure();
  // An empty list of messages lets the app-open sync succeed, so that the test can look at the
  // request it made.
  client->script("GET", NotificationsApi::kMessagesPath, {std::string("[]")});
  vorlix::VorlixNotificationsMethodChannel app(bridge.app());
  // As the app does: start only when initialize answered ready.
  const auto initializeThenStart = [&] {
    const auto result = settle(loop, app.initialize());
    if (result.status == vorlix::VorlixInitStatus::ready) settle(loop, app.start());
    return result;
  };
  // Two types share a short name here: the unqualified one belongs to the framework in
  // vorlix::native, the qualified one to the app's package, which rebuilds it from the channel's
  // map.
  struct Case {
    VorlixInitResult answer;
    vorlix::VorlixInitResult read;
  };
  const std::vector<Case> cases{
      {VorlixInitResult::notConfigured(), {vorlix::VorlixInitStatus::notConfigured, std::nullopt}},
      {VorlixInitResult::unavailable(),
       {vorlix::VorlixInitStatus::unavailable, vorlix::VorlixUnavailableReason::disabled}},
      {VorlixInitResult::unknown(), {vorlix::VorlixInitStatus::unknown, std::nullopt}},
  };
  for (const auto& c : cases) {
    core->notificationsAvailability = c.answer;
    EXPECT_EQ(initializeThenStart(), c.read);
  }
  // Stands after the loop because none of the three answers may have started anything; one start
  // would show here.
  EXPECT_FALSE(NotificationsShared::coordinator().started());
  EXPECT_TRUE(client->requests().empty()) << "no app-open sync before a ready answer";

  core->notificationsAvailability = VorlixInitResult::ready();
  EXPECT_EQ(initializeThenStart().status, vorlix::VorlixInitStatus::ready);
  EXPECT_TRUE(NotificationsShared::coordinator().started());
  // The package's start() has to switch the permission request off itself, since the plug-in asks
  // unless told false.
  EXPECT_TRUE(ios::UNUserNotificationCenter::current().authorizationRequests().empty())
      << "the app asks for the permission itself";
  EXPECT_NE(ios::UNUserNotificationCenter::current().delegate(), nullptr);
  // Stops the test here if nothing was sent, because the next line reads the first request.
  ASSERT_FALSE(client->requests().empty()) << "the app is active: the first sync ran";
  EXPECT_EQ(client->requests()[0].path, NotificationsApi::kMessagesPath);
}

// Someone else's notification delegate, to see the framework chain itself in front.
class OtherDelegate final : public ios::UNUserNotificationCenterDelegate {
 public:
  // Claims no method and ignores each call, since the test compares only which delegate object is
  // in place.
  [[nodiscard]] bool implements(Method) const override { return false; }
  void willPresent(ios::UNUserNotificationCenter&, const ios::UNNotification&, PresentationCompletion) override {}
  void didReceive(ios::UNUserNotificationCenter&, const ios::UNNotificationResponse&, Completion) override {}
  void openSettings(ios::UNUserNotificationCenter&, const ios::UNNotification*) override {}
};

TEST_F(NotificationsPluginTest, LaunchPutsTheDelegateInPlaceNowAndAgainAfterwardsAndLeavesTheOptions) {
  auto& centre = ios::UNUserNotificationCenter::current();
  const auto other = std::make_shared<OtherDelegate>();
  // False means that the plug-in does not claim the launch or its link.
  EXPECT_FALSE(registrar.didFinishLaunching({.url = "quorvel://sheet/1"})) << "the link stays the host's";
  // Kept for comparison: after each disturbance below, this same object has to be back in front.
  const auto framework = centre.delegate();
  ASSERT_NE(framework, nullptr) << "in place before the launch goes on";
  centre.setDelegate(other);  // the app's own, set during its launch
  // The launch hook acts twice, at once and through a task queued on the loop; this runs the
  // second part, after the app has set its own delegate.
  loop.runUntilIdle();
  EXPECT_EQ(centre.delegate(), framework) << "the queued run chained it behind the framework";

  // From another thread: the hook waits for the main loop to put it in place.
  centre.setDelegate(other);
  // Starts as true so that the false expected later must have been written by the hook. It is read
  // only after the join, when the other thread is done with it.
  bool answered = true;
  const auto plugin = VorlixNotificationsPlugin::shared();
  // The KeepAlive is made here, before the thread starts, and travels into the lambda, so the loop
  // keeps waiting for work from outside for as long as the thread needs it.
  std::thread launcher([&, alive = tk::EventLoop::KeepAlive(loop)] { answered = plugin->didFinishLaunching({}); });
  // Has to come before the join: the hook waits for this loop, so joining first would leave both
  // threads waiting for each other.
  ASSERT_TRUE(loop.runUntil([&] { return centre.delegate() == framework; }));
  launcher.join();
  EXPECT_FALSE(answered);

  centre.setDelegate(other);
  registrar.didBecomeActive();
  // The hook has returned but its task is still queued, so the app's delegate is in place until
  // the loop runs.
  EXPECT_EQ(centre.delegate(), other) << "activation works in a task of its own";
  loop.runUntilIdle();
  EXPECT_EQ(centre.delegate(), framework);
}

TEST_F(NotificationsPluginTest, TokenCallbacksReachTheFramework) {
  initialize();
  // Initializing may leave calls in the log, and the count below must hold the token's call alone.
  core->calls.clear();
  // Each byte becomes two lower-case hex digits, leading zero included: 0x0A and 0xFF give "0aff".
  registrar.didRegisterForRemoteNotifications({0x0A, 0xFF});
  loop.runUntilIdle();
  ASSERT_EQ(core->calls.size(), 1U);
  EXPECT_EQ(core->calls[0].method, "registerPushToken");
  EXPECT_EQ(core->calls[0].detail, "0aff ios optOut");
  EXPECT_EQ(NotificationsShared::pushRegistration().lastToken(), "0aff");

  registrar.didFailToRegisterForRemoteNotifications(std::make_exception_ptr(std::runtime_error("no service")));
  loop.runUntilIdle();
  // A failed registration also forgets the token received before it.
  EXPECT_FALSE(NotificationsShared::pushRegistration().lastToken());
}

}  // namespace
}  // namespace vorlix::native
