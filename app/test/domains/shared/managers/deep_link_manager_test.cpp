// The links that open the app, from the real host end of the app links across
// an in-process bridge to the app state.
#include "app/lib/domains/shared/managers/deep_link_manager.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/domains/shared/managers/ab_tests_manager.hpp"
#include "app/lib/domains/shared/managers/app_deep_links.hpp"
#include "app/lib/domains/shared/managers/app_manager.hpp"
#include "platform/host/app_links_host.hpp"
#include "platform/plugins/channel_app_links.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/event_channel.hpp"
#include "toolkit/channels/event_sink.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace quorvel::deep_link_manager_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The app's manager with the app's two routes, over the host end on a fake
// clock; every console line is captured.
struct DeepLinks {
  // Members are built in this order and destroyed in reverse: the capture is in place before
  // anything can log, and the loop, bridge and preferences exist before the objects built on them.
  tk::Log::ScopedCapture capture;
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::shared_ptr<tk::InMemoryPreferencesStore> prefs = std::make_shared<tk::InMemoryPreferencesStore>();
  // The draw is pinned to 0, so nothing in the app state depends on chance.
  std::shared_ptr<AppManager> appManager = AppManager::create(
      {.preferences = prefs,
       .abTests = std::make_shared<ABTestsManager>(
           ABTestsManager::Options{.preferences = prefs, .draw = [] { return 0; }})});
  int notifications = 0;
  std::vector<std::string> locations;
  // Errors that escape into the event loop land here; tests expect it to stay empty, which shows
  // that failures were caught on the way.
  std::vector<std::exception_ptr> uncaught;
  // Null when built with withHost = false; open() must not be called then.
  std::unique_ptr<platform::host::AppLinksHost> host;
  // The same object the manager listens to, kept so that a test can also read the launch link as
  // the router does.
  std::shared_ptr<platform::plugins::ChannelAppLinks> appLinks =
      std::make_shared<platform::plugins::ChannelAppLinks>(bridge.app());
  std::shared_ptr<DeepLinkManager> manager = DeepLinkManager::create(appLinks);

  // Routes and the location listener are set here but nothing is read until start(), so a test can
  // still add routes, replace the listener or open links before the manager begins.
  explicit DeepLinks(std::optional<std::string> launchLink = std::nullopt, bool withHost = true) {
    loop.setUncaughtErrorHandler([this](std::exception_ptr error) { uncaught.push_back(error); });
    appManager->addListener([this] { ++notifications; });
    if (withHost) host = std::make_unique<platform::host::AppLinksHost>(bridge.host(), std::move(launchLink));
    registerAppDeepLinks(*manager, appManager);
    manager->setLocationListener([this](const std::string& location) { locations.push_back(location); });
  }

  // Runs the loop until init() has finished.
  void start() { tk::testing::settle(loop, manager->init()); }
  // Drains the loop, so the link's effects can be checked as soon as this returns.
  void open(const std::string& link) {
    host->open(link);
    loop.runUntilIdle();
  }
  std::vector<std::string> lines() const { return capture.lines(); }
};

// A link and the app state it should leave; an empty optional means the link set nothing.
struct LinkCase {
  const char* link;
  std::optional<std::int64_t> sheetId;
  std::optional<std::string> webToAppSessionId;
  // The router's location of the link, when it comes later.
  const char* location;
  // Whether a console line tells the link was ignored.
  bool ignoredLine = false;
};

// The path alone picks the route, and its case and a trailing slash matter: "/Share/42" and
// "/share/42/" match nothing and stay silent. The location keeps the query but drops the fragment,
// and escapes stay as written, as in "a%20B". An id must fit an int64: 9223372036854775807 is
// taken, one more is ignored with a line. An empty sheet id is ignored with a line too, whereas an
// empty registration id leaves none.
const LinkCase kLinkCases[] = {
    {"https://quorvel.app/share/42", 42, {}, "/share/42"},
    {"https://quorvel.app/share/42/", {}, {}, "/share/42/"},
    {"https://quorvel.app/share", {}, {}, "/share"},
    {"https://quorvel.app/share/42?x=1", 42, {}, "/share/42?x=1"},
    {"https://quorvel.app/share/42#top", 42, {}, "/share/42"},
    {"https://quorvel.app/w2a/register/ABC", {}, "ABC", "/w2a/register/ABC"},
    {"https://quorvel.app/w2a/register/a%20B", {}, "a%20B", "/w2a/register/a%20B"},
    {"https://quorvel.app/w2a/register/", {}, {}, "/w2a/register/"},
    {"quorvel:///share/7", 7, {}, "/share/7"},
    // The first segment after "//" is the host: the path is "/42".
    {"quorvel://share/42", {}, {}, "/42"},
    {"/share/8", 8, {}, "/share/8"},
    {"https://quorvel.app/Share/42", {}, {}, "/Share/42"},
    {"https://quorvel.app", {}, {}, "/"},
    {"https://quorvel.app/share/9223372036854775807", INT64_MAX, {}, "/share/9223372036854775807"},
    {"https://quorvel.app/share/9223372036854775808", {}, {}, "/share/9223372036854775808", true},
    {"https://quorvel.app/share/abc", {}, {}, "/share/abc", true},
    // A raw space is no part of an address: the location carries its escape.
    {"https://quorvel.app/share/4 2", {}, {}, "/share/4%202", true},
    {"https://quorvel.app/share/", {}, {}, "/share/", true},
};

// Shared by both ways of opening a link, since the app state and the log must not depend on which
// one was used.
void expectHandled(const DeepLinks& links, const LinkCase& c) {
  EXPECT_EQ(links.appManager->sheetReceivedToFetchId(), c.sheetId);
  EXPECT_EQ(links.appManager->webToAppSessionId(), c.webToAppSessionId);
  // Only a registration id notifies.
  EXPECT_EQ(links.notifications, c.webToAppSessionId ? 1 : 0);
  EXPECT_EQ(links.lines().size(), c.ignoredLine ? 1U : 0U);
  EXPECT_THAT(links.uncaught, IsEmpty());
}

TEST(DeepLinkManager, EachLinkAsTheLaunchLinkAndAsALaterOne) {
  for (const auto& c : kLinkCases) {
    SCOPED_TRACE(c.link);
    {
      DeepLinks launched(c.link);
      launched.start();
      expectHandled(launched, c);
      // The router takes the launch link as its launch location.
      EXPECT_THAT(launched.locations, IsEmpty());
      // The static conversion must give the launch link the same location that the listener is
      // told for a later link.
      EXPECT_EQ(DeepLinkManager::locationOf(c.link), c.location);
    }
    {
      // Starts without a launch link, so everything checked below comes from the opened one.
      DeepLinks later;
      later.start();
      later.open(c.link);
      expectHandled(later, c);
      EXPECT_THAT(later.locations, ElementsAre(c.location));
    }
  }
}

TEST(DeepLinkManager, TheLaunchLinkIsHandledOnce) {
  DeepLinks links("https://quorvel.app/w2a/register/ABC");
  links.start();
  links.open("https://quorvel.app/share/7");

  EXPECT_EQ(links.appManager->webToAppSessionId(), "ABC");
  EXPECT_EQ(links.notifications, 1);
  EXPECT_EQ(links.appManager->sheetReceivedToFetchId(), 7);
  // Holds only the later link: the launch link never goes to the location listener.
  EXPECT_THAT(links.locations, ElementsAre("/share/7"));
  // The router reads it too, and a second start reads nothing again.
  EXPECT_EQ(tk::testing::settle(links.loop, links.appLinks->getInitialLink()), "https://quorvel.app/w2a/register/ABC");
  tk::testing::settle(links.loop, links.manager->init());
  links.loop.runUntilIdle();
  EXPECT_EQ(links.notifications, 1);
  // One request from the first init() and one from the direct read above; the second init() adds
  // none.
  EXPECT_EQ(links.host->initialLinkRequests(), 2);
}

TEST(DeepLinkManager, LinksOpenedBeforeTheManagerListensComeAfterTheLaunchLinkInOrder) {
  DeepLinks links("quorvel:///share/3");
  // Opened before start(), so these must be held until the manager listens.
  links.host->open("quorvel:///share/5");
  links.host->open("https://quorvel.app/w2a/register/XYZ");
  links.start();
  links.loop.runUntilIdle();

  // The launch link set 3 first and the held link then replaced it; handling them the other way
  // round would leave 3.
  EXPECT_EQ(links.appManager->sheetReceivedToFetchId(), 5);
  EXPECT_EQ(links.appManager->webToAppSessionId(), "XYZ");
  EXPECT_THAT(links.locations, ElementsAre("/share/5", "/w2a/register/XYZ"));
}

TEST(DeepLinkManager, AnIdThatIsNotASheetIdIsIgnoredAndLaterLinksStillCount) {
  DeepLinks links;
  links.start();
  links.open("https://quorvel.app/share/abc");
  EXPECT_EQ(links.appManager->sheetReceivedToFetchId(), std::nullopt);
  links.open("https://quorvel.app/share/7");

  EXPECT_EQ(links.appManager->sheetReceivedToFetchId(), 7);
  ASSERT_EQ(links.lines().size(), 1U);
  // The line names the route but not the rejected value, so text from a link stays out of the log.
  EXPECT_THAT(links.lines()[0], HasSubstr("/share"));
  EXPECT_THAT(links.lines()[0], Not(HasSubstr("abc")));
}

TEST(DeepLinkManager, ThrowingHandlersAndRouterNeverEndTheSubscription) {
  DeepLinks links;
  links.manager->registerRoute("/boom/:id", [](const std::string&, const DeepLinkManager::Params&) {
    throw std::runtime_error("the screen is gone");
  });
  bool routerFails = true;
  // Takes the place of the listener set by the constructor, so it has to record the locations
  // itself.
  links.manager->setLocationListener([&](const std::string& location) {
    links.locations.push_back(location);
    // std::exchange returns the old true and stores false, so only the first location throws.
    if (std::exchange(routerFails, false)) throw std::logic_error("no router yet");
  });
  links.start();
  links.open("https://quorvel.app/boom/1");
  links.open("https://quorvel.app/share/7");

  EXPECT_EQ(links.appManager->sheetReceivedToFetchId(), 7);
  EXPECT_THAT(links.locations, ElementsAre("/boom/1", "/share/7"));
  // Both lines come from "/boom/1": the handler fails first, and the router is still told the
  // location and fails in turn.
  EXPECT_THAT(links.lines(), ElementsAre(HasSubstr("the screen is gone"), HasSubstr("no router yet")));
  EXPECT_THAT(links.uncaught, IsEmpty());
}

TEST(DeepLinkManager, ARouteRegisteredAgainKeepsItsPlace) {
  DeepLinks links;
  std::vector<std::string> shared;
  std::vector<std::string> anyPair;
  // Also matches "/share/42", but is registered after the app's own routes, and the first matching
  // route takes the link.
  links.manager->registerRoute("/:first/:second", [&](const std::string&, const DeepLinkManager::Params& params) {
    anyPair.push_back(params.at("first") + "," + params.at("second"));
  });
  // Replaces the app's handler for this pattern without moving it to the end. It therefore still
  // comes before the catch-all above, and the sheet id stays empty because the app's handler no
  // longer runs.
  links.manager->registerRoute("/share/:id", [&](const std::string& link, const DeepLinkManager::Params& params) {
    shared.push_back(link + " " + params.at("id"));
  });
  links.start();
  links.open("https://quorvel.app/share/42");
  links.open("https://quorvel.app/family/ABC123");

  EXPECT_THAT(shared, ElementsAre("https://quorvel.app/share/42 42"));
  EXPECT_THAT(anyPair, ElementsAre("family,ABC123"));
  EXPECT_EQ(links.appManager->sheetReceivedToFetchId(), std::nullopt);
}

TEST(DeepLinkManager, APasswordInALinkReachesTheRouterButNoLogLine) {
  const std::string login = "https://quorvel.app/auth/login?email=a%40b.c&pseudo=c2VjcmV0";
  DeepLinks links(login);
  links.manager->registerRoute("/auth/login", [](const std::string&, const DeepLinkManager::Params&) {
    throw std::runtime_error("sign-in refused");
  });
  links.start();
  links.open(login);
  links.open("https://quorvel.app/share/abc?pseudo=c2VjcmV0");

  EXPECT_THAT(links.locations,
              ElementsAre("/auth/login?email=a%40b.c&pseudo=c2VjcmV0", "/share/abc?pseudo=c2VjcmV0"));
  // One line for the launch link's handler, one for the same link opened again and one for the
  // sheet id "abc".
  ASSERT_EQ(links.lines().size(), 3U);
  for (const auto& line : links.lines()) {
    EXPECT_THAT(line, Not(HasSubstr("c2VjcmV0")));
    // No line may hold any part of a query, not just the value checked above.
    EXPECT_THAT(line, Not(HasSubstr("?")));
  }
}

TEST(DeepLinkManager, AHostThatFailsOrSendsNonsenseStopsNothing) {
  // Leaves out the real host, so the test can answer on the same two channels itself.
  DeepLinks links(std::nullopt, /*withHost=*/false);
  tk::MethodChannel(platform::plugins::ChannelAppLinks::kChannelName, links.bridge.host())
      .setMethodCallHandler([](tk::MethodCall) -> tk::EncodableValue {
        // Fails the request for the launch link; the manager must log it and go on to the stream.
        throw tk::PlatformException("unavailable", "no link service");
      });
  tk::EventChannel(platform::plugins::ChannelAppLinks::kLinksChannelName, links.bridge.host())
      .setStreamHandler({.onListen = [](const tk::EncodableValue&, tk::EventSink events) {
        // An event that is not text, logged as "not a link".
        events.success(42);
        // An error event does not end the subscription: the link sent after it still sets sheet 7.
        events.error("broken", "the link service stalled");
        events.success("https://quorvel.app/share/7");
      }});
  links.start();
  links.loop.runUntilIdle();

  EXPECT_EQ(links.appManager->sheetReceivedToFetchId(), 7);
  // The order shows that the launch link is asked for before stream events are handled.
  EXPECT_THAT(links.lines(), ElementsAre(HasSubstr("no link service"), HasSubstr("not a link"),
                                         HasSubstr("the link service stalled")));
  EXPECT_THAT(links.uncaught, IsEmpty());
}

}  // namespace
}  // namespace quorvel::deep_link_manager_test
