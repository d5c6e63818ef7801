/*
 * Tests when the coordinator starts, fetches, refetches and stops, and then how the public members
 * drive the process-wide objects. The first fixture gives a coordinator its own centre and
 * counting hooks, so a test moves the application state or the fake clock and reads the counters.
 * The second installs a scripted core and goes through VorlixNotifications, checking the calls the
 * core saw and who is the centre's delegate. Application, current centre, core and shared objects
 * outlive a single test, which is why the fixtures reset what they use on both sides.
 */
#include "frameworks/vorlix_notifications/notifications_coordinator.hpp"

#include <gtest/gtest.h>

#include "frameworks/vorlix_notifications/notifications_shared.hpp"
#include "frameworks/vorlix_notifications/vorlix_notifications.hpp"
#include "platform/sdk_core/scripted_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/sdk_core/vorlix_push.hpp"
#include "platform/uikit/ui_application.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/testing/future_results.hpp"

namespace vorlix::native {
namespace {

using namespace std::chrono_literals;
using State = ios::UIApplication::State;
using tk::testing::settle;

class CoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override { ios::UIApplication::shared().reset(); }
  void TearDown() override { ios::UIApplication::shared().reset(); }

  static void moveApp(State state) { ios::UIApplication::shared().setApplicationState(state); }
  // Back from elsewhere: the app passes through inactive first.
  static void comeForward() {
    moveApp(State::inactive);
    moveApp(State::active);
  }

  tk::FakeClock clock;
  // The members are built in this order and depend on it: the loop takes the clock, the
  // registration the centre and loop, and the coordinator the registration. They are destroyed in
  // reverse, so nothing outlives what it refers to.
  tk::EventLoop loop{clock};
  ios::UNUserNotificationCenter center;
  std::shared_ptr<PushRegistration> registration =
      std::make_shared<PushRegistration>(center, loop, PushRegistration::SdkPushRoute{});
  bool ready = true;
  bool fetchFails = false;
  int fetches = 0;
  int enqueued = 0;
  int flushes = 0;
  // Empty, a flush completes at once. When set, start() stays waiting on the flush until the test
  // completes it.
  std::optional<tk::Completer<void>> heldFlush;
  // The hooks read the fixture's flags at each call, so a test can change ready or fetchFails
  // between two starts.
  NotificationsCoordinator coordinator{
      *registration,
      {[this] { return ready; },
       [this] {
         ++fetches;
         if (fetchFails) return tk::Future<std::vector<InAppMessage>>::error(std::runtime_error("offline"));
         return tk::Future<std::vector<InAppMessage>>::value({});
       },
       [this](std::vector<InAppMessage>) { ++enqueued; },
       [this] {
         ++flushes;
         if (heldFlush) return heldFlush->future();
         return tk::Future<void>::value();
       }}};
};

TEST_F(CoordinatorTest, StartsOnlyWhenReadyAndOnlyOnce) {
  ready = false;
  settle(loop, coordinator.start(false));
  EXPECT_FALSE(coordinator.started());
  // With a subscription in place this would cause a fetch, so the zero below shows that the
  // refused start left none behind.
  comeForward();
  loop.runUntilIdle();
  EXPECT_EQ(fetches + flushes, 0) << "nothing subscribed";
  EXPECT_EQ(center.delegate(), nullptr);

  ready = true;
  settle(loop, coordinator.start(false));
  EXPECT_TRUE(coordinator.started());
  EXPECT_EQ(center.delegate(), registration) << "the chain installed without asking";
  // Passes true this time: had the second start been taken up, requestPushOnStart() would have
  // changed and a permission request would have been made.
  settle(loop, coordinator.start(true));
  EXPECT_FALSE(coordinator.requestPushOnStart()) << "the second start changes nothing";
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(flushes, 1);
  EXPECT_TRUE(center.authorizationRequests().empty());
}

TEST_F(CoordinatorTest, AnActiveStartFetchesAtOnceAndAgainFiveSecondsLater) {
  settle(loop, coordinator.start(false));
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(enqueued, 1);
  // One millisecond short of the five seconds, so that the next step of 1 ms pins the refetch to
  // exactly 5000 ms after the start.
  clock.advance(4999ms);
  EXPECT_EQ(fetches, 1);
  clock.advance(1ms);
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(enqueued, 2);
  // A repeating timer would have fetched four more times in these 20 s.
  clock.advance(20s);
  EXPECT_EQ(fetches, 2) << "one refetch, not a period";
}

TEST_F(CoordinatorTest, AStartInTheBackgroundWaitsForTheFirstForeground) {
  moveApp(State::background);
  settle(loop, coordinator.start(false));
  // The pending click is flushed even in the background; only the fetch waits for the foreground.
  EXPECT_EQ(flushes, 1);
  clock.advance(10s);
  EXPECT_EQ(fetches, 0);
  moveApp(State::active);
  loop.runUntilIdle();
  EXPECT_EQ(fetches, 1);
  // The five seconds count from the foreground at 10 s, not from the start, so the refetch comes
  // at 15 s.
  clock.advance(5s);
  EXPECT_EQ(fetches, 2);
}

TEST_F(CoordinatorTest, ForegroundsThreeSecondsApartLeaveOneRefetchAfterTheLast) {
  settle(loop, coordinator.start(false));
  clock.advance(1s);
  comeForward();  // t = 1 s
  clock.advance(3s);
  comeForward();  // t = 4 s
  // The fetches at 0, 1 and 4 s. Refetches from the first two would fall due at 5 and 6 s, inside
  // the next step, which ends at 8.999 s; only the one due at 9 s may remain.
  EXPECT_EQ(fetches, 3);
  clock.advance(4999ms);
  EXPECT_EQ(fetches, 3) << "the earlier refetches were replaced";
  clock.advance(1ms);
  EXPECT_EQ(fetches, 4);
  clock.advance(20s);
  EXPECT_EQ(fetches, 4);
}

TEST_F(CoordinatorTest, TheBackgroundCancelsThePendingRefetchAndAForegroundReinstallsTheChain) {
  settle(loop, coordinator.start(false));
  clock.advance(2s);
  moveApp(State::background);
  EXPECT_FALSE(coordinator.refetchPending());
  // Passes the 5 s mark at which the cancelled refetch would have run.
  clock.advance(10s);
  EXPECT_EQ(fetches, 1);

  // Someone took the centre meanwhile: the next foreground puts us in front again.
  auto other = std::make_shared<PushRegistration>(center, loop, PushRegistration::SdkPushRoute{});
  center.setDelegate(other);
  moveApp(State::active);
  EXPECT_EQ(center.delegate(), registration);
  // Checked without running the loop: the fetch starts within the state change itself.
  EXPECT_EQ(fetches, 2);
}

TEST_F(CoordinatorTest, FetchErrorsAreDropped) {
  fetchFails = true;
  settle(loop, coordinator.start(false));
  clock.advance(5s);
  // A failed first fetch still leaves its refetch in place, so the second attempt comes after 5 s
  // and fails as quietly.
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(enqueued, 0);
  EXPECT_TRUE(coordinator.started());
}

TEST_F(CoordinatorTest, StopEndsTheSubscriptionAndTheRefetchAndAStartAfterItSubscribesAgain) {
  settle(loop, coordinator.start(false));
  coordinator.stop();
  EXPECT_FALSE(coordinator.started());
  clock.advance(10s);
  comeForward();
  clock.advance(10s);
  EXPECT_EQ(fetches, 1);

  settle(loop, coordinator.start(false));
  EXPECT_EQ(fetches, 2);
  comeForward();
  // Exactly one more fetch for one foreground. A subscription left over from before the stop would
  // have made it 4.
  EXPECT_EQ(fetches, 3);
}

TEST_F(CoordinatorTest, AStartStoppedWhileItWaitsGoesNoFurther) {
  heldFlush.emplace();
  const auto started = coordinator.start(false);
  // Lets start() run until it waits for the held flush. The stop then falls in the middle of it,
  // and completing the flush resumes a start that has to notice it was stopped.
  loop.runUntilIdle();
  coordinator.stop();
  heldFlush->complete();
  settle(loop, started);
  clock.advance(10s);
  EXPECT_EQ(fetches, 0);
  EXPECT_FALSE(coordinator.refetchPending());
}

TEST_F(CoordinatorTest, APermissionRequestAtStartDropsItsError) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "the request fails" : "granted");
    ios::UIApplication::shared().reset();
    // Each round needs a stopped coordinator, since a start on a started one is ignored, and
    // counters back at zero.
    coordinator.stop();
    fetches = 0;
    center.scriptAuthorization(ios::UNAuthorizationStatus::notDetermined,
                               fails ? ios::UNUserNotificationCenter::ScriptedAnswer(std::string("no service"))
                                     : ios::UNUserNotificationCenter::ScriptedAnswer(true));
    settle(loop, coordinator.start(true));
    EXPECT_TRUE(coordinator.requestPushOnStart());
    // Only a granted request goes on to ask for a remote token. The scripted error leaves
    // requestAuthorization before that, hence 0.
    EXPECT_EQ(ios::UIApplication::shared().remoteNotificationRegistrations(), fails ? 0 : 1);
    EXPECT_EQ(fetches, 1) << "starting goes on";
  }
}

// The public members over the process-wide objects and a scripted core.
class VorlixNotificationsStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ios::UIApplication::shared().reset();
    ios::UNUserNotificationCenter::current().reset();
    // Objects left by an earlier test would still be bound to that test's loop and centre.
    NotificationsShared::resetForTests();
    VorlixCore::install(core);
  }
  void TearDown() override {
    // Done here, while the fixture's loop still exists, because the shared registration keeps a
    // reference to it.
    NotificationsShared::resetForTests();
    VorlixCore::install(nullptr);
    VorlixCore::setPushCapturePreparer(nullptr);
    VorlixPush::unregister(VorlixProduct::notifications);
    ios::UNUserNotificationCenter::current().reset();
    ios::UIApplication::shared().reset();
  }

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  std::shared_ptr<ScriptedVorlixCore> core = std::make_shared<ScriptedVorlixCore>();
};

TEST_F(VorlixNotificationsStartTest, InitializeFollowsTheCoreAndStartNeedsItReady) {
  // First round: the core answers unavailable, so no push handler may be registered and the start
  // after it has to be refused.
  core->notificationsAvailability = VorlixInitResult::unavailable();
  EXPECT_EQ(settle(loop, VorlixNotifications::initialize()), VorlixInitResult::unavailable());
  EXPECT_FALSE(VorlixNotifications::isReady());
  EXPECT_EQ(VorlixPush::handler(VorlixProduct::notifications), nullptr);
  EXPECT_EQ(ios::UNUserNotificationCenter::current().delegate().get(), &NotificationsShared::pushRegistration())
      << "the preparer runs before the core answers";
  settle(loop, VorlixNotifications::start(false, true));
  EXPECT_FALSE(NotificationsShared::coordinator().started());

  core->notificationsAvailability = VorlixInitResult::ready();
  // Forgets the first round, so the list below holds only what the second initialize asked of the
  // core.
  core->calls.clear();
  EXPECT_TRUE(settle(loop, VorlixNotifications::initialize()).isReady());
  EXPECT_TRUE(VorlixNotifications::isReady());
  EXPECT_NE(VorlixPush::handler(VorlixProduct::notifications), nullptr);
  EXPECT_EQ(core->methods(), (std::vector<std::string>{"availability", "reportMissingPushToken"}));

  settle(loop, VorlixNotifications::start(false, true));
  EXPECT_TRUE(NotificationsShared::coordinator().started());

  // Not ready again: the push handler goes, SDK pushes are no longer ours.
  core->notificationsAvailability = VorlixInitResult::notConfigured();
  core->calls.clear();
  settle(loop, VorlixNotifications::initialize());
  EXPECT_EQ(VorlixPush::handler(VorlixProduct::notifications), nullptr);
  EXPECT_EQ(core->methods(), (std::vector<std::string>{"availability", "reportUnavailable"}));
}

TEST_F(VorlixNotificationsStartTest, TheCoresPreparerAndStartPlaceTheDelegateChain) {
  auto& centre = ios::UNUserNotificationCenter::current();
  // Plays the host's delegate. It is a second registration with an empty route, used only as an
  // object that can be told apart from ours.
  auto host = std::make_shared<PushRegistration>(centre, loop, PushRegistration::SdkPushRoute{});
  centre.setDelegate(host);
  settle(loop, VorlixNotifications::initialize());
  EXPECT_EQ(centre.delegate().get(), &NotificationsShared::pushRegistration()) << "initialize runs the preparer";

  VorlixNotifications::stop();
  // The second argument turns installing off, which also hands the centre back to the remembered
  // host.
  settle(loop, VorlixNotifications::start(false, false));
  EXPECT_EQ(centre.delegate(), host) << "switched off: the host's delegate is back";
  VorlixCore::preparePushCapture();
  EXPECT_EQ(centre.delegate(), host) << "installing is off";

  // Allowing the installation again places nothing by itself; the delegate changes only with the
  // ensure call below.
  NotificationsShared::pushRegistration().setInstallsDelegate(true);
  centre.setDelegate(host);
  VorlixNotifications::ensurePushNotificationDelegate();
  EXPECT_EQ(centre.delegate().get(), &NotificationsShared::pushRegistration());

  // Two bytes, the first below 0x10, so the expected text also shows that the leading zero is
  // kept.
  settle(loop, VorlixNotifications::didRegisterForRemoteNotifications({0x0A, 0xFF}));
  EXPECT_EQ(NotificationsShared::pushRegistration().lastToken(), "0aff");
  // A failed registration also forgets the token that came before it.
  VorlixNotifications::didFailToRegisterForRemoteNotifications();
  EXPECT_EQ(NotificationsShared::pushRegistration().lastToken(), std::nullopt);
}

}  // namespace
}  // namespace vorlix::native
