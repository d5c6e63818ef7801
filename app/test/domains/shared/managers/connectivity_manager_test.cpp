#include "app/lib/domains/shared/managers/connectivity_manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/test/support/connectivity_fixture.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/stream_controller.hpp"

namespace quorvel {
namespace {

using platform::plugins::ConnectivityResult;
using platform::plugins::ConnectivityResults;
using std::chrono::milliseconds;

const ConnectivityResults kNoConnectionReport{ConnectivityResult::none};
const ConnectivityResults kWifiReport{ConnectivityResult::wifi};

// The manager over the real host end. Each notification is written down as
// "<ms since the test began>:<offline|online>".
struct ConnectivityManagerTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  testing::ConnectivityDevice device;
  std::shared_ptr<ConnectivityManager> manager;
  std::vector<std::string> told;

  void start() {
    manager = device.makeManager();
    // Read as the screens read it.
    ConnectivityStatus& status = *manager;
    status.changes().addListener([this, &status] {
      const auto at = std::chrono::duration_cast<milliseconds>(clock.monotonic()).count();
      told.push_back(std::to_string(at) + (status.isOffline() ? ":offline" : ":online"));
    });
    loop.runUntilIdle();
  }
  // What the page says, as a browser host tells it.
  void pageSays(ConnectivityResults kinds) {
    device.host->setOverride(std::move(kinds));
    loop.runUntilIdle();
  }
  void probe() {
    const auto probed = manager->probeConnectivity();
    loop.runUntilIdle();
    ASSERT_TRUE(probed.isDone());
    probed.get();
  }
  void goOffline() {
    pageSays(kNoConnectionReport);
    clock.advance(ConnectivityManager::kOfflineDelay);
    ASSERT_TRUE(manager->isOffline());
    told.clear();
  }
  int checks() const { return device.host->checkCount(); }
};

TEST_F(ConnectivityManagerTest, StartsOnlineAfterAskingOnceAndFollowsTheDevice) {
  start();
  EXPECT_FALSE(manager->isOffline());
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(checks(), 1);
  EXPECT_TRUE(device.host->isListened());
}

TEST_F(ConnectivityManagerTest, ALossShorterThanTheDelayIsNeverShownNorConfirmed) {
  for (const auto gap : {milliseconds(0), milliseconds(600), ConnectivityManager::kOfflineDelay - milliseconds(1)}) {
    start();
    const int checked = checks();
    pageSays(kNoConnectionReport);
    clock.advance(gap);
    pageSays(kWifiReport);
    clock.advance(std::chrono::seconds(10));
    EXPECT_FALSE(manager->isOffline()) << gap.count();
    EXPECT_TRUE(told.empty()) << gap.count();
    // Back online in time cancelled the timer: no confirming query.
    EXPECT_EQ(checks(), checked) << gap.count();
    manager->dispose();
  }
}

TEST_F(ConnectivityManagerTest, ALongerLossIsShownOnceAfterTheConfirmingQuery) {
  start();
  pageSays(kNoConnectionReport);
  clock.advance(ConnectivityManager::kOfflineDelay - milliseconds(1));
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(checks(), 1);
  clock.advance(milliseconds(1));
  EXPECT_EQ(checks(), 2);
  EXPECT_EQ(told, std::vector<std::string>{"1400:offline"});
  clock.advance(std::chrono::seconds(30));
  EXPECT_EQ(told, std::vector<std::string>{"1400:offline"});
  // Back online counts at once.
  pageSays(kWifiReport);
  EXPECT_EQ(told, (std::vector<std::string>{"1400:offline", "31400:online"}));
}

TEST_F(ConnectivityManagerTest, FollowsTheInterfacesThroughTheHostsPolls) {
  start();
  // Lost for 1.5 s, seen by the poll at 2 s, gone when the confirmation asks at 3.4 s.
  clock.advance(milliseconds(1000));
  device.setInterfaces({});
  clock.advance(milliseconds(1500));
  device.setInterfaces({testing::ConnectivityDevice::wifiInterface()});
  clock.advance(std::chrono::seconds(10));
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(checks(), 2);
  // Lost for good at 12.5 s: the poll at 14 s, the confirmation 1400 ms later.
  device.setInterfaces({});
  clock.advance(milliseconds(3000));
  EXPECT_EQ(told, std::vector<std::string>{"15400:offline"});
  // Back at 15.5 s, told by the next poll.
  device.setInterfaces({{.name = "eth0", .up = true, .running = true}});
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(told, (std::vector<std::string>{"15400:offline", "16000:online"}));
}

TEST_F(ConnectivityManagerTest, RepeatedNoConnectionReports) {
  start();
  // The same report again from the device is dropped: the delay runs from the first.
  pageSays(kNoConnectionReport);
  clock.advance(milliseconds(1000));
  pageSays(kNoConnectionReport);
  clock.advance(milliseconds(400));
  EXPECT_EQ(told, std::vector<std::string>{"1400:offline"});

  // While offline, further reports of no connection change nothing and start no timer.
  const int checked = checks();
  probe();
  probe();
  clock.advance(std::chrono::seconds(5));
  EXPECT_EQ(told, std::vector<std::string>{"1400:offline"});
  EXPECT_EQ(checks(), checked + 2);
  EXPECT_TRUE(manager->isOffline());
}

TEST_F(ConnectivityManagerTest, AProbeOfNoConnectionWhilePendingStartsTheDelayAgain) {
  start();
  pageSays(kNoConnectionReport);
  clock.advance(milliseconds(1000));
  probe();
  clock.advance(milliseconds(1399));
  EXPECT_TRUE(told.empty());
  clock.advance(milliseconds(1));
  EXPECT_EQ(told, std::vector<std::string>{"2400:offline"});
}

TEST_F(ConnectivityManagerTest, AnEmptyReportKeepsTheStateAsItWas) {
  // At start: neither offline nor pending.
  device.host->setOverride(ConnectivityResults{});
  start();
  clock.advance(std::chrono::seconds(5));
  EXPECT_FALSE(manager->isOffline());
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(checks(), 1);

  // Later, while offline.
  goOffline();
  pageSays({});
  probe();
  EXPECT_TRUE(manager->isOffline());
  EXPECT_TRUE(told.empty());

  // An empty confirmation shows nothing.
  pageSays(kWifiReport);
  told.clear();
  pageSays(kNoConnectionReport);
  device.host->setOverride(ConnectivityResults{});
  clock.advance(std::chrono::seconds(5));
  EXPECT_FALSE(manager->isOffline());
  EXPECT_TRUE(told.empty());
}

TEST_F(ConnectivityManagerTest, AFailingQueryOnlyNotifies) {
  // The first query, then a probe, while online.
  device.failListing();
  start();
  EXPECT_EQ(told, std::vector<std::string>{"0:online"});
  probe();
  EXPECT_EQ(told, (std::vector<std::string>{"0:online", "0:online"}));

  // A probe while offline.
  goOffline();
  device.host->setOverride(std::nullopt);
  loop.runUntilIdle();
  probe();
  EXPECT_TRUE(manager->isOffline());
  EXPECT_EQ(told, std::vector<std::string>{"1400:offline"});

  // The confirming query: the poll at 4 s finds no interface, the listing fails before 5.4 s.
  device.setInterfaces({testing::ConnectivityDevice::wifiInterface()});
  clock.advance(std::chrono::seconds(2));
  ASSERT_FALSE(manager->isOffline());
  told.clear();
  device.setInterfaces({});
  clock.advance(std::chrono::seconds(1));
  device.failListing();
  clock.advance(ConnectivityManager::kOfflineDelay);
  EXPECT_FALSE(manager->isOffline());
  EXPECT_EQ(told, std::vector<std::string>{"5400:online"});
}

TEST_F(ConnectivityManagerTest, ReleaseCancelsTheTimerAndTheSubscription) {
  start();
  pageSays(kNoConnectionReport);
  manager->dispose();
  loop.runUntilIdle();
  EXPECT_FALSE(device.host->isListened());
  clock.advance(std::chrono::seconds(5));
  EXPECT_FALSE(manager->isOffline());
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(checks(), 1);
}

// A device whose answers the test holds, to order them against its reports.
class HeldConnectivity final : public platform::plugins::Connectivity {
 public:
  tk::Future<ConnectivityResults> checkConnectivity() override {
    answers.emplace_back();
    return answers.back().future();
  }
  tk::Stream<ConnectivityResults> onConnectivityChanged() override { return changes.stream(); }

  std::vector<tk::Completer<ConnectivityResults>> answers;
  tk::StreamController<ConnectivityResults> changes = tk::StreamController<ConnectivityResults>::broadcast();
};

TEST_F(ConnectivityManagerTest, AConfirmationOvertakenByAConnectionIsDropped) {
  auto held = std::make_shared<HeldConnectivity>();
  auto manager = ConnectivityManager::create(held);
  int notified = 0;
  manager->addListener([&notified] { ++notified; });
  held->answers.at(0).complete(kWifiReport);
  loop.runUntilIdle();
  held->changes.add(kNoConnectionReport);
  loop.runUntilIdle();
  clock.advance(ConnectivityManager::kOfflineDelay);
  ASSERT_EQ(held->answers.size(), 2U);
  // The device reconnects while the confirmation is on its way, which then says "none".
  held->changes.add(kWifiReport);
  loop.runUntilIdle();
  held->answers.at(1).complete(kNoConnectionReport);
  loop.runUntilIdle();
  EXPECT_FALSE(manager->isOffline());
  EXPECT_EQ(notified, 0);
}

}  // namespace
}  // namespace quorvel
