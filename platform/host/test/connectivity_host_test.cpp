/*
 * Drives the connectivity host from both sides: tests change the scripted interface list or set an
 * override, then read what the app's client hears through the bridge. Checks ask for the kinds at
 * once, while the stream depends on polls that run only as the fake clock is advanced. Counting
 * the listings shows when the host reads the interfaces and when it leaves them alone. A last test
 * leaves the script aside and reads the real machine.
 */
#include "platform/host/connectivity_host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugins/channel_connectivity.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::host {
namespace {

using Interface = ConnectivityHost::Interface;
using plugins::ChannelConnectivity;
using plugins::ConnectivityResult;
using plugins::ConnectivityResults;
using std::chrono::milliseconds;

// Joins the kinds in the order given, for example "wifi,vpn". An empty list gives "", which stays
// distinct from "none".
std::string connectivityText(const ConnectivityResults& results) {
  std::string text;
  for (const auto kind : results) text += (text.empty() ? "" : ",") + std::string(plugins::toString(kind));
  return text;
}

// An interface that is up and running.
Interface liveInterface(std::string name, bool wireless = false) {
  return {.name = std::move(name), .up = true, .running = true, .wireless = wireless};
}

// The host over scripted interfaces (a Wi-Fi one at first) on a test clock,
// with the app's client across a bridge.
struct ConnectivityHostTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  // This and `listings` are declared before `host` because its listing function uses both through
  // `this`: members are built in declaration order and destroyed in reverse. The value can also
  // hold an error, which is how a test scripts a failing listing.
  ConnectivityHost::Interfaces interfaces = std::vector<Interface>{liveInterface("wlan0", true)};
  int listings = 0;
  std::shared_ptr<ConnectivityHost> host = ConnectivityHost::start({.messenger = bridge.host(), .listInterfaces = [this] {
    ++listings;
    return interfaces;
  }});
  ChannelConnectivity app{bridge.app()};
  std::vector<std::string> reports;
  tk::StreamSubscription<ConnectivityResults> subscription;

  // Running the loop here delivers the first report, so tests start with "wifi" already in
  // `reports` and the clock not yet moved.
  void listen() {
    subscription = app.onConnectivityChanged().listen(
        [this](const ConnectivityResults& results) { reports.push_back(connectivityText(results)); });
    loop.runUntilIdle();
  }
  std::string check() { return connectivityText(tk::testing::settle(loop, app.checkConnectivity())); }
};

TEST_F(ConnectivityHostTest, CountsInterfacesThatAreUpRunningAndNotTheLoopback) {
  struct Case {
    std::vector<Interface> interfaces;
    std::string kinds;
  };
  // The cases also fix order and merging: tun0 listed before wlan0 still gives "wifi,vpn", and two
  // wired interfaces give a single "ethernet". eth0 is up but not running and eth1 the reverse, so
  // neither counts.
  const std::vector<Case> cases{
      {{}, "none"},
      {{{.name = "lo", .up = true, .running = true, .loopback = true}}, "none"},
      {{{.name = "eth0", .up = true}, {.name = "eth1", .running = true}}, "none"},
      {{liveInterface("eth0")}, "ethernet"},
      {{liveInterface("wlp2s0", true)}, "wifi"},
      {{liveInterface("tun0"), liveInterface("wlan0", true)}, "wifi,vpn"},
      {{liveInterface("wg0"), liveInterface("eth0"), liveInterface("enp3s0")}, "ethernet,vpn"},
      {{liveInterface("wwan0")}, "cellular"},
  };
  for (const auto& scripted : cases) {
    interfaces = scripted.interfaces;
    EXPECT_EQ(check(), scripted.kinds) << scripted.kinds;
    EXPECT_EQ(connectivityText(ConnectivityHost::kindsOf(scripted.interfaces)), scripted.kinds);
  }
  // Only checks through the channel are counted; the direct `kindsOf` calls in the loop add
  // nothing.
  EXPECT_EQ(host->checkCount(), static_cast<int>(cases.size()));
}

TEST_F(ConnectivityHostTest, SendsTheCurrentKindsThenEachChangeFoundByItsPolls) {
  listen();
  EXPECT_TRUE(host->isListened());
  EXPECT_EQ(reports, std::vector<std::string>{"wifi"});

  interfaces = std::vector<Interface>{liveInterface("eth0")};
  // Stops one millisecond short of the poll to show that the change is not noticed early; the next
  // millisecond brings it.
  clock.advance(ConnectivityHost::kDefaultPollInterval - milliseconds(1));
  EXPECT_EQ(reports.size(), 1U);
  clock.advance(milliseconds(1));
  EXPECT_EQ(reports, (std::vector<std::string>{"wifi", "ethernet"}));

  // Another interface of the same kind: the host tells, the app hears it once.
  interfaces = std::vector<Interface>{liveInterface("eth1")};
  clock.advance(ConnectivityHost::kDefaultPollInterval);
  interfaces = std::vector<Interface>{};
  // Three polls pass with no interface, yet "none" is reported once, since only the first of them
  // finds a change.
  clock.advance(ConnectivityHost::kDefaultPollInterval * 3);
  EXPECT_EQ(reports, (std::vector<std::string>{"wifi", "ethernet", "none"}));

  // Nobody listening: no polling.
  subscription.cancel();
  loop.runUntilIdle();
  EXPECT_FALSE(host->isListened());
  // The count is taken after the cancel has been carried out, so any later listing could only come
  // from a poll that should have stopped.
  const int listed = listings;
  clock.advance(std::chrono::seconds(20));
  EXPECT_EQ(listings, listed);
}

TEST_F(ConnectivityHostTest, AFailingListingFailsTheCheckAndSendsNothing) {
  listen();
  interfaces = tl::unexpected(std::string("getifaddrs failed: no memory"));
  const auto failed = app.checkConnectivity();
  loop.runUntilIdle();
  try {
    failed.get();
    // Reached only when `get` did not throw; without it a check that succeeded would pass
    // unnoticed.
    ADD_FAILURE() << "the check answered";
  } catch (const tk::PlatformException& error) {
    EXPECT_EQ(error.code(), "UNAVAILABLE");
    EXPECT_EQ(error.message(), "getifaddrs failed: no memory");
  }
  {
    // The capture begins after the failed check, so the single line belongs to the polls: three
    // failures in a row are logged once.
    tk::Log::ScopedCapture console;
    clock.advance(ConnectivityHost::kDefaultPollInterval * 3);
    EXPECT_EQ(console.lines(),
              std::vector<std::string>{"[Connectivity] listing the interfaces failed: getifaddrs failed: no memory"});
  }
  // A failed listing is not taken for "none": the app keeps its last report until a listing
  // succeeds again.
  EXPECT_EQ(reports, std::vector<std::string>{"wifi"});
  interfaces = std::vector<Interface>{liveInterface("eth0")};
  clock.advance(ConnectivityHost::kDefaultPollInterval);
  EXPECT_EQ(reports, (std::vector<std::string>{"wifi", "ethernet"}));
}

TEST_F(ConnectivityHostTest, AnOverrideAnswersAndIsSentAtEachSettingUntilCleared) {
  listen();
  host->setOverride(ConnectivityResults{ConnectivityResult::none});
  loop.runUntilIdle();
  // Taken once the override is in force; the check and the two poll intervals that follow must
  // leave it unchanged.
  const int listed = listings;
  EXPECT_EQ(check(), "none");
  // The interfaces are no longer read, nor their changes sent.
  interfaces = std::vector<Interface>{liveInterface("eth0")};
  clock.advance(ConnectivityHost::kDefaultPollInterval * 2);
  EXPECT_EQ(listings, listed);
  // Repeats the current override, and `reports` holds "none" only once. The empty list after it
  // does arrive, as "", so it is not treated as "none".
  host->setOverride(ConnectivityResults{ConnectivityResult::none});
  host->setOverride(ConnectivityResults{});
  host->setOverride(ConnectivityResults{ConnectivityResult::wifi, ConnectivityResult::other});
  loop.runUntilIdle();
  EXPECT_EQ(check(), "wifi,other");
  // Clearing the override brings "ethernet" without any advance of the clock, so the report does
  // not wait for the next poll.
  host->setOverride(std::nullopt);
  loop.runUntilIdle();
  EXPECT_EQ(reports, (std::vector<std::string>{"wifi", "none", "", "wifi,other", "ethernet"}));
  EXPECT_EQ(check(), "ethernet");
}

// Depends on the machine it runs on: it needs a loopback interface named "lo", as Linux has.
TEST(ConnectivityHostSystem, ListsThisMachinesInterfacesWithTheLoopback) {
  const auto interfaces = ConnectivityHost::systemInterfaces();
  ASSERT_TRUE(interfaces.has_value()) << interfaces.error();
  const auto loopback = std::find_if(interfaces->begin(), interfaces->end(),
                                     [](const Interface& interface) { return interface.name == "lo"; });
  ASSERT_NE(loopback, interfaces->end());
  EXPECT_TRUE(loopback->loopback);
  EXPECT_FALSE(loopback->wireless);
  // One entry per interface, whatever its addresses.
  for (const auto& interface : *interfaces) {
    // A listing by address, as getifaddrs gives, can name an interface once for IPv4 and again for
    // IPv6; each name must appear here exactly once.
    EXPECT_EQ(std::count_if(interfaces->begin(), interfaces->end(),
                            [&interface](const Interface& other) { return other.name == interface.name; }),
              1);
  }
}

}  // namespace
}  // namespace platform::host
