/*
 * Drives the public notification calls at two levels. Most tests install a scripted core, hand it
 * a scripted client, run the event loop by hand and then read what the client was asked to send or
 * what the core was told to track. The last test uses a local core and a curl client talking to a
 * local receiver, so that methods, headers and bodies are seen as they arrive. The installed core
 * is static state, so it is taken out again when a test ends.
 */
#include "frameworks/vorlix_notifications/notifications_api.hpp"

#include <gtest/gtest.h>

#include "frameworks/vorlix_notifications/vorlix_notifications.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/sdk_core/http_client_api.hpp"
#include "platform/sdk_core/local_vorlix_core.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/testing/local_http_receiver.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/testing/scoped_environment.hpp"

namespace vorlix::native {
namespace {

using Json = nlohmann::json;
using tk::testing::settle;

// Served both by the scripted client and by the HTTP receiver. The second entry has empty content,
// so decoding must accept a message without a title.
constexpr const char* kMessages =
    R"([{"id":"m1","campaignId":"c1","deliveryId":"d1","channel":"in_app","content":{"title":"Hi"},"format":"modal"},
        {"id":"m2","campaignId":"c1","deliveryId":"d2","channel":"in_app","content":{},"format":"banner"}])";

// A scripted core, installed; its client comes when a test gives one.
class NotificationsApiTest : public ::testing::Test {
 protected:
  void SetUp() override { VorlixCore::install(core); }
  // The installed core outlives the fixture unless it is replaced, so leaving it in place would
  // let the next test find this one's client.
  void TearDown() override { VorlixCore::install(nullptr); }

  std::shared_ptr<ScriptedClientApi> configure() {
    // A new client on each call, so its request log starts empty and nothing scripted earlier
    // carries over.
    core->lateClient = std::make_shared<ScriptedClientApi>();
    return core->lateClient;
  }
  [[nodiscard]] std::vector<std::string> coreTracks() const {
    std::vector<std::string> out;
    for (const auto& call : core->calls) {
      if (call.method == "track") out.push_back(call.detail);
    }
    return out;
  }

  tk::FakeClock clock;
  // The loop works on the clock declared above it, so the order of these two members matters: they
  // are built in this order and destroyed in reverse.
  tk::EventLoop loop{clock};
  std::shared_ptr<ScriptedVorlixCore> core = std::make_shared<ScriptedVorlixCore>();
};

TEST_F(NotificationsApiTest, EveryCallFailsNotConfiguredAndSendsNothingWithoutAClient) {
  const auto notConfigured = [this](const auto& call) {
    // Runs the pending loop work first, so that get() finds the future settled. Just the
    // notConfigured code counts: another error, or no error, gives false.
    loop.runUntilIdle();
    try {
      call.get();
    } catch (const VorlixNotificationsError& e) {
      return e.code() == VorlixNotificationsError::Code::notConfigured;
    } catch (...) {
    }
    return false;
  };
  for (bool coreInstalled : {true, false}) {
    SCOPED_TRACE(coreInstalled ? "core without a client" : "no core at all");
    VorlixCore::install(coreInstalled ? core : nullptr);
    EXPECT_TRUE(notConfigured(VorlixNotifications::fetchPendingMessages()));
    EXPECT_TRUE(notConfigured(VorlixNotifications::syncOnAppOpen()));
    EXPECT_TRUE(notConfigured(VorlixNotifications::track("d1", TrackEvent::clicked)));
    EXPECT_TRUE(notConfigured(VorlixNotifications::trackEvent(AutomationEvent::purchase)));
    EXPECT_TRUE(notConfigured(VorlixNotifications::trackEvent(AutomationEvent::appOpen)))
        << "even an event that maps to nothing";
  }
  // A purchase maps to a core event and needs no request, yet it too is refused without a client,
  // so it must not show up in the core's log.
  EXPECT_TRUE(coreTracks().empty());

  // The core configured later: the same calls go through.
  VorlixCore::install(core);
  auto client = configure();
  client->script("GET", NotificationsApi::kMessagesPath, {std::string("[]")});
  EXPECT_TRUE(settle(loop, VorlixNotifications::fetchPendingMessages()).empty());
  // One request, for the fetch just made: the calls that failed above were not kept to be sent
  // later.
  EXPECT_EQ(client->requests().size(), 1U);
}

TEST_F(NotificationsApiTest, TrackBodiesCarryAButtonIndexOnlyWhenGiven) {
  auto client = configure();
  struct Case {
    TrackEvent event;
    std::optional<int> buttonIndex;
    Json body;
  };
  // Index 0 is a real button: the second case sends "buttonIndex": 0, while nullopt leaves the key
  // out altogether.
  const std::vector<Case> cases{
      {TrackEvent::clicked, std::nullopt, {{"deliveryId", "d1"}, {"event", "clicked"}}},
      {TrackEvent::clicked, 0, {{"deliveryId", "d1"}, {"event", "clicked"}, {"buttonIndex", 0}}},
      {TrackEvent::opened, std::nullopt, {{"deliveryId", "d1"}, {"event", "opened"}}},
      {TrackEvent::dismissed, 2, {{"deliveryId", "d1"}, {"event", "dismissed"}, {"buttonIndex", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.dump());
    settle(loop, VorlixNotifications::track("d1", c.event, c.buttonIndex));
    const auto& sent = client->requests().back();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/api/sdk/notifications/v1/track");
    EXPECT_TRUE(sent.headers.empty());
    ASSERT_TRUE(sent.body);
    // Comparing parsed JSON ignores the order of keys but still fails on an extra one, such as a
    // null buttonIndex.
    EXPECT_EQ(Json::parse(*sent.body), c.body);
  }
}

TEST_F(NotificationsApiTest, FetchDecodesTheListAndPassesClientErrorsOn) {
  auto client = configure();
  // Answers are used in order: the first fetch gets the list and the second gets the 503.
  client->script("GET", NotificationsApi::kMessagesPath,
                 {std::string(kMessages), ClientApiError(503, "GET /api/sdk/notifications/v1/messages: HTTP 503")});

  const auto messages = settle(loop, VorlixNotifications::fetchPendingMessages());
  ASSERT_EQ(messages.size(), 2U);
  EXPECT_EQ(messages[0].deliveryId, "d1");
  EXPECT_EQ(messages[0].content.title, "Hi");
  EXPECT_EQ(messages[1].format, InAppFormat::banner);
  EXPECT_EQ(client->requests()[0].method, "GET");
  EXPECT_FALSE(client->requests()[0].body);

  const auto failed = VorlixNotifications::fetchPendingMessages();
  loop.runUntilIdle();
  try {
    failed.get();
    ADD_FAILURE() << "no error";
  } catch (const ClientApiError& e) {
    EXPECT_EQ(e.status(), 503);
  }
  // The body is valid JSON, but the list is wrapped in an object. Decoding wants the array at the
  // top level, and the mismatch surfaces as a ClientApiError.
  client->script("GET", NotificationsApi::kMessagesPath, {std::string(R"({"messages":[]})")});
  EXPECT_TRUE(tk::testing::failsWith<ClientApiError>(loop, VorlixNotifications::fetchPendingMessages()))
      << "an answer that is not a list still fails the fetch";
}

TEST_F(NotificationsApiTest, AutomationEventsReachTheCoreOnlyWhenTheyMapToOne) {
  // A client is needed even though nothing is sent to it, because without one trackEvent fails
  // with notConfigured.
  configure();
  using Map = NotificationsApi::Properties;
  using Props = std::optional<Map>;
  struct Case {
    AutomationEvent event;
    std::optional<std::string> name;
    Props props;
    std::vector<std::string> tracked;  // the core's log: name and prop count
  };
  // The name counts for customEvent alone: purchase with "x" is tracked as "purchase", customEvent
  // with "level_up" as "level_up", and customEvent without a name is dropped along with its
  // properties. An empty list means that the call succeeds and the core hears nothing.
  const std::vector<Case> cases{
      {AutomationEvent::purchase, "x", std::nullopt, {"purchase"}},
      {AutomationEvent::purchase, std::nullopt, Props(Map{{"sku", "a"}}), {"purchase props=1"}},
      {AutomationEvent::customEvent, std::nullopt, Props(Map{{"a", "b"}}), {}},
      {AutomationEvent::customEvent, "level_up", Props(Map{{"a", "b"}, {"c", "d"}}), {"level_up props=2"}},
      {AutomationEvent::appOpen, "x", Props(Map{{"a", "b"}}), {}},
      {AutomationEvent::appBackground, std::nullopt, std::nullopt, {}},
      {AutomationEvent::pushOptIn, std::nullopt, std::nullopt, {}},
      {AutomationEvent::sessionStart, std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(toString(c.event)));
    core->calls.clear();
    settle(loop, VorlixNotifications::trackEvent(c.event, c.name, c.props));
    EXPECT_EQ(coreTracks(), c.tracked);
  }
  const auto mapped = NotificationsApi::coreEvent(AutomationEvent::customEvent, "e", Props(Map{{"k", "v"}}));
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->props, (AnalyticsProps{{"k", AnalyticsValue(std::string("v"))}})) << "values go as text";
  EXPECT_TRUE(core->lateClient->requests().empty()) << "automation events make no request";
}

TEST(NotificationsApiEventsTest, RawTextsReadBackAndUnknownOnesGiveNone) {
  for (auto event : {TrackEvent::opened, TrackEvent::clicked, TrackEvent::dismissed}) {
    EXPECT_EQ(trackEventFrom(toString(event)), event);
  }
  for (auto event : {AutomationEvent::appOpen, AutomationEvent::appBackground, AutomationEvent::purchase,
                     AutomationEvent::customEvent, AutomationEvent::pushOptIn, AutomationEvent::sessionStart}) {
    EXPECT_EQ(automationEventFrom(toString(event)), event);
  }
  EXPECT_EQ(toString(AutomationEvent::customEvent), "custom_event");
  // Matching is exact: "click" is not "clicked", and "appOpen" is the enumerator's spelling, not
  // its raw text.
  EXPECT_FALSE(trackEventFrom("click"));
  EXPECT_FALSE(automationEventFrom("appOpen"));
}

// The host's core and HTTP client against a local receiver standing in for the SDK backend.
TEST(NotificationsApiWireTest, FetchAndTrackCrossTheWire) {
  ios::UIApplication::shared().reset();
  ios::StandardDefaults::standard().reset();
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  platform::testing::LocalHttpReceiver receiver;
  // Points the SDK at the receiver, which must be constructed first because its address is read
  // here.
  tk::testing::ScopedEnvironment backend{"QUORVEL_VORLIX_BACKEND_URL", receiver.baseUrl().c_str()};
  std::string pattern = (std::filesystem::temp_directory_path() / "vorlix_notif_XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  auto core = std::make_shared<LocalVorlixCore>(dir, clock,
                                                HttpClientApi::maker(std::make_shared<platform::CurlHttpClient>()));
  // The key given here comes back below as the bearer token in the authorization header.
  core->configure("app-key");
  VorlixCore::install(core);
  receiver.script(NotificationsApi::kMessagesPath, {{200, kMessages}});
  // The first track gets a 204, whose empty body must count as success. The second gets the 400,
  // and its JSON message must reach the caller inside the error.
  receiver.script(NotificationsApi::kTrackPath, {{204, ""}, {400, R"({"message":"unknown delivery"})"}});

  // The answer comes over a real connection, which the fake clock does not control, so the loop is
  // run until the future is done and not just until it is idle.
  const auto messages = tk::testing::awaitDone(loop, VorlixNotifications::fetchPendingMessages());
  ASSERT_EQ(messages.size(), 2U);
  EXPECT_EQ(messages[1].deliveryId, "d2");
  tk::testing::awaitDone(loop, VorlixNotifications::track("d1", TrackEvent::clicked, 0));
  const auto refused = VorlixNotifications::track("dx", TrackEvent::opened);
  ASSERT_TRUE(loop.runUntil([&] { return refused.isDone(); }));
  try {
    refused.get();
    ADD_FAILURE() << "no error";
  } catch (const ClientApiError& e) {
    EXPECT_EQ(e.status(), 400);
    EXPECT_NE(e.message().find("unknown delivery"), std::string::npos);
  }

  const auto fetches = receiver.requestsTo(NotificationsApi::kMessagesPath);
  ASSERT_EQ(fetches.size(), 1U);
  EXPECT_EQ(fetches[0].method, "GET");
  EXPECT_EQ(fetches[0].header("authorization"), "Bearer app-key");
  const auto tracks = receiver.requestsTo(NotificationsApi::kTrackPath);
  ASSERT_EQ(tracks.size(), 2U);
  EXPECT_EQ(tracks[0].method, "POST");
  EXPECT_EQ(tracks[0].header("content-type"), "application/json");
  EXPECT_EQ(Json::parse(tracks[0].body), (Json{{"deliveryId", "d1"}, {"event", "clicked"}, {"buttonIndex", 0}}));

  VorlixCore::install(nullptr);
  // Drops the test's own reference before the folder the core was given is deleted.
  core.reset();
  std::filesystem::remove_all(dir);
  ios::UIApplication::shared().reset();
  ios::StandardDefaults::standard().reset();
}

}  // namespace
}  // namespace vorlix::native
