/*
 * Follows a push from its arrival to its effects: a click report sent through the client, a link
 * handed to UIApplication, and a pending click kept in StandardDefaults when the report fails.
 * Time is faked, so the wait for a late client can be checked exactly. The handler is built with
 * three callbacks from the fixture, through which the tests decide whether it is ready, count its
 * fetches and collect the messages it hands over. Core, application and defaults are shared state,
 * so they are reset around each test.
 */
#include "frameworks/vorlix_notifications/notifications_push_handler.hpp"

#include <gtest/gtest.h>

#include "frameworks/vorlix_notifications/notifications_api.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/testing/future_results.hpp"

namespace vorlix::native {
namespace {

using namespace std::chrono_literals;
using tk::testing::settle;

constexpr const char* kPending = NotificationsPushHandler::kPendingClickKey;

// Passing nullopt as deliveryId makes a push with nothing to report, and nullopt as link one with
// nothing to open; the default link is one that opens.
VorlixPushPayload tap(std::optional<std::string> deliveryId, std::optional<std::string> link = "quorvel://sheets/42") {
  return VorlixPushPayload{"campaign", std::move(deliveryId), std::move(link), "", ""};
}

class PushHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ios::UIApplication::shared().reset();
    ios::StandardDefaults::standard().reset();
    VorlixCore::install(core);
  }
  void TearDown() override {
    VorlixCore::install(nullptr);
    ios::UIApplication::shared().reset();
    ios::StandardDefaults::standard().reset();
  }

  std::shared_ptr<ScriptedClientApi> configure() {
    core->lateClient = std::make_shared<ScriptedClientApi>();
    return core->lateClient;
  }
  // The delivery ids of the "clicked" reports sent.
  [[nodiscard]] std::vector<std::string> clicks() const {
    std::vector<std::string> out;
    if (!core->lateClient) return out;
    for (const auto& r : core->lateClient->requests()) {
      if (r.path != NotificationsApi::kTrackPath) continue;
      const auto body = nlohmann::json::parse(r.body.value_or("{}"));
      // These checks run whenever a test reads the list, so each report listed is also verified to
      // be a click without a button.
      EXPECT_EQ(body.value("event", ""), "clicked");
      EXPECT_FALSE(body.contains("buttonIndex")) << "a push click has no button";
      out.push_back(body.value("deliveryId", ""));
    }
    return out;
  }
  [[nodiscard]] static std::vector<std::string> opened() { return ios::UIApplication::shared().openedUrls(); }
  [[nodiscard]] static std::optional<std::string> pending() { return ios::StandardDefaults::standard().string(kPending); }

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<ScriptedVorlixCore> core = std::make_shared<ScriptedVorlixCore>();
  int fetches = 0;
  std::vector<std::vector<InAppMessage>> enqueued;
  // Read by the handler's first callback at the time of the call, so a test can change it after
  // the handler was built.
  bool ready = true;
  // The callbacks capture this and use the members above. Being declared last, the handler is
  // built after those members and destroyed before them.
  NotificationsPushHandler handler{{[this] { return ready; },
                                    [this] {
                                      ++fetches;
                                      return NotificationsApi::fetchPendingMessages();
                                    },
                                    [this](std::vector<InAppMessage> messages) {
                                      enqueued.push_back(std::move(messages));
                                    }}};
};

TEST_F(PushHandlerTest, ATapIsReportedWhenTheClientComesThenItsLinkOpens) {
  struct Case {
    const char* name;
    std::optional<std::chrono::milliseconds> clientAt;  // none: never
    std::chrono::milliseconds doneAt;
  };
  // The client is looked up every 250 ms. Arriving at 900 ms, it is missed at 750 and found at
  // 1000; if it never arrives, the handler gives up at 5000 and the link opens all the same.
  const std::vector<Case> cases{
      {"configured already", 0ms, 0ms},
      {"configured after about a second", 900ms, 1000ms},
      {"never configured", std::nullopt, 5000ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ios::UIApplication::shared().reset();
    ios::StandardDefaults::standard().reset();
    // The core is kept from case to case, so the client of the previous case has to be taken away.
    core->lateClient = nullptr;
    if (c.clientAt == 0ms) configure();
    // An empty optional is not equal to 0ms and compares less than any value, so the "never" case
    // passes neither test and no client is set up.
    if (c.clientAt > 0ms) loop.postAfter(*c.clientAt, [this] { configure(); });
    const auto start = clock.monotonic();

    const auto done = handler.onTap(tap("d1"));
    loop.runUntilIdle();
    // Nothing before its time: no report, no link.
    while (!done.isDone() && clock.monotonic() - start < c.doneAt) {
      EXPECT_TRUE(clicks().empty());
      EXPECT_TRUE(opened().empty());
      // Advancing the clock also runs the loop tasks that fall due, so no further loop run is
      // needed. Steps of 10 ms can meet the expected times exactly, as 1000 and 5000 are multiples
      // of 10.
      clock.advance(10ms);
    }
    ASSERT_TRUE(done.isDone());
    EXPECT_EQ(clock.monotonic() - start, c.doneAt);
    EXPECT_EQ(opened(), std::vector<std::string>{"quorvel://sheets/42"});
    if (c.clientAt) {
      EXPECT_EQ(clicks(), std::vector<std::string>{"d1"});
      EXPECT_EQ(pending(), std::nullopt);
    } else {
      EXPECT_EQ(pending(), "d1");
    }
  }
}

TEST_F(PushHandlerTest, TheClientIsLookedUpTwentyTimesAQuarterSecondApart) {
  int lookups = 0;
  // Counted through the core: each look-up asks it for the client.
  struct CountingCore final : VorlixCoreImplementation {
    int* count;
    explicit CountingCore(int* c) : count(c) {}
    tk::Future<VorlixInitResult> availability(VorlixProduct) override { return tk::Future<VorlixInitResult>::value(); }
    void reportUnavailable(VorlixProduct, VorlixInitResult) override {}
    void startAnalytics() override {}
    void startCrashReporting(std::vector<std::string>) override {}
    void track(std::string, std::optional<AnalyticsProps>) override {}
    void screen(std::string) override {}
    void flush() override {}
    void recordError(std::exception_ptr, std::vector<std::uintptr_t>) override {}
    void recordBridgedError(BridgedError) override {}
    void setConsent(ConsentState, std::optional<ConsentPurpose>) override {}
    [[nodiscard]] ConsentState consentState(std::optional<ConsentPurpose>) const override { return {}; }
    [[nodiscard]] std::optional<std::string> projectAppId() const override { return {}; }
    [[nodiscard]] std::optional<std::string> analyticsSessionId() const override { return {}; }
    tk::Future<std::optional<std::string>> activeAnalyticsSessionId() override {
      return tk::Future<std::optional<std::string>>::value();
    }
    tk::Future<ReplayAvailability> replayAvailability() override { return tk::Future<ReplayAvailability>::value(); }
    [[nodiscard]] std::shared_ptr<ClientApi> client() const override {
      // client() is const, so the count lives outside the object and is reached through a pointer.
      ++*count;
      return nullptr;
    }
  };
  VorlixCore::install(std::make_shared<CountingCore>(&lookups));
  const auto outcome = NotificationsPushHandler::reportClick("d1");
  loop.runUntilIdle();
  EXPECT_EQ(lookups, 1);
  // The look-ups fall at 0, 250, 500 ms and so on; after 4750 ms, 19 pauses have passed, which
  // brings the twentieth look-up.
  clock.advance(4750ms);
  EXPECT_EQ(lookups, 20);
  EXPECT_FALSE(outcome.isDone()) << "the twentieth pause is still running";
  clock.advance(250ms);
  ASSERT_TRUE(outcome.isDone());
  EXPECT_EQ(outcome.get(), NotificationsPushHandler::ClickOutcome::timedOut);
  EXPECT_EQ(lookups, 20);
}

TEST_F(PushHandlerTest, AFailedReportKeepsTheLatestClickAndTheLinkStillOpens) {
  auto client = configure();
  // This one scripted error answers both taps below, so both reports fail.
  client->script("POST", NotificationsApi::kTrackPath, {ClientApiError(503, "busy")});
  settle(loop, handler.onTap(tap("d1")));
  EXPECT_EQ(pending(), "d1");
  // This tap has no link, so the single opened link below must come from the first tap, whose
  // report failed too.
  settle(loop, handler.onTap(tap("d2", std::nullopt)));
  EXPECT_EQ(pending(), "d2") << "one pending click: the later failure replaces the earlier";
  // d1 appears once: a new tap reports its own click and does not resend the stored one.
  EXPECT_EQ(clicks(), (std::vector<std::string>{"d1", "d2"}));
  EXPECT_EQ(opened(), std::vector<std::string>{"quorvel://sheets/42"});
}

TEST_F(PushHandlerTest, OnlyALinkThatParsesOpensAndAPushWithoutDeliveryReportsNothing) {
  struct Case {
    std::optional<std::string> link;
    bool opens;
  };
  // "%20" is a valid escape and "%zz" is not; raw spaces and angle brackets are not allowed in a
  // URL, and "://no-scheme" has nothing before its colon.
  const std::vector<Case> cases{
      {"https://quorvel.app/s/1?x=%20y", true},
      {"quorvel://sheets/42", true},
      {"not a link", false},
      {"quorvel://sheets/<42>", false},
      {"://no-scheme", false},
      {"https://bad%zz", false},
      {"", false},
      {std::nullopt, false},
  };
  // With a client in place a report could go out, so the empty list of clicks at the end shows
  // that none was attempted.
  configure();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link.value_or("(none)"));
    ios::UIApplication::shared().reset();
    settle(loop, handler.onTap(tap(std::nullopt, c.link)));
    EXPECT_EQ(opened().size(), c.opens ? 1U : 0U);
  }
  EXPECT_TRUE(clicks().empty());
  EXPECT_EQ(pending(), std::nullopt);
}

TEST_F(PushHandlerTest, FlushSendsThePendingClickAndStoresItAgainWhenItFails) {
  // Nothing stored, or an empty text (left as it is): nothing is sent.
  auto client = configure();
  settle(loop, handler.flushPendingPushClick());
  ios::StandardDefaults::standard().setString(kPending, "");
  settle(loop, handler.flushPendingPushClick());
  EXPECT_EQ(pending(), "");
  EXPECT_TRUE(client->requests().empty());

  // Fails: stored again; no link opens.
  ios::StandardDefaults::standard().setString(kPending, "d1");
  // The first flush gets the 500 and must store d1 again; the second then finds it there, gets
  // "{}" and clears it. That is why d1 is listed twice among the clicks.
  client->script("POST", NotificationsApi::kTrackPath, {ClientApiError(500, "down"), std::string("{}")});
  settle(loop, handler.flushPendingPushClick());
  EXPECT_EQ(pending(), "d1");
  // Succeeds: removed.
  settle(loop, handler.flushPendingPushClick());
  EXPECT_EQ(pending(), std::nullopt);
  EXPECT_EQ(clicks(), (std::vector<std::string>{"d1", "d1"}));
  EXPECT_TRUE(opened().empty());

  // No client within the wait: stored again.
  core->lateClient = nullptr;
  ios::StandardDefaults::standard().setString(kPending, "d2");
  const auto flushed = handler.flushPendingPushClick();
  loop.runUntilIdle();
  EXPECT_EQ(pending(), std::nullopt) << "removed while it is being sent";
  // Covers the whole wait of twenty look-ups, 250 ms apart; the click then goes back into the
  // defaults, where a later flush can find it.
  clock.advance(5s);
  ASSERT_TRUE(flushed.isDone());
  EXPECT_EQ(pending(), "d2");
}

TEST_F(PushHandlerTest, DataPushesOfTheInAppTypeFetchWhenReadyAndCountAsHandled) {
  struct Case {
    const char* name;
    std::optional<std::string> type;
    bool ready;
    std::optional<std::string> answer;  // none: the fetch fails
    bool handled;
    int fetches;
    int enqueued;
  };
  // The handled flag tells only that the type matched: it stays true when the fetch fails, and
  // also when the handler is not ready and no fetch is made. The type is compared exactly, so the
  // trailing space in "inapp.pending " makes it another type.
  const std::vector<Case> cases{
      {"in-app pending, ready", "inapp.pending", true, R"([{"id":"m1","campaignId":"c","deliveryId":"d","channel":"in_app","content":{},"format":"modal"}])", true, 1, 1},
      {"in-app pending, fetch fails", "inapp.pending", true, std::nullopt, true, 1, 0},
      {"in-app pending, not ready", "inapp.pending", false, "[]", true, 0, 0},
      {"another type", "campaign", true, "[]", false, 0, 0},
      {"a near miss", "inapp.pending ", true, "[]", false, 0, 0},
      {"no type", std::nullopt, true, "[]", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto client = configure();
    if (c.answer) {
      client->script("GET", NotificationsApi::kMessagesPath, {*c.answer});
    } else {
      client->script("GET", NotificationsApi::kMessagesPath, {ClientApiError(0, "offline")});
    }
    fetches = 0;
    enqueued.clear();
    ready = c.ready;
    EXPECT_EQ(settle(loop, handler.onMessage(VorlixPushPayload{c.type, "d", std::nullopt, "", ""})), c.handled);
    EXPECT_EQ(fetches, c.fetches);
    // Has to stop the test on a mismatch, because enqueued[0] is read next.
    ASSERT_EQ(enqueued.size(), static_cast<std::size_t>(c.enqueued));
    if (c.enqueued) EXPECT_EQ(enqueued[0].size(), 1U);
  }
}

}  // namespace
}  // namespace vorlix::native
