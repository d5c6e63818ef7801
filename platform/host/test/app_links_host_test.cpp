// The host end of the app links, reached by the app's own client over an
// in-process bridge.
#include "platform/host/app_links_host.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/channel_app_links.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::host::app_links_host_test {
namespace {

using ::testing::ElementsAre;

// Each test builds its own host and client on the two ends of `bridge`, and the loop carries what
// passes between them. Hence the pattern of opening a link, running the loop until idle and only
// then looking at `received`.
struct AppLinksHostTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::vector<std::string> received;

  std::optional<std::string> initialLink(plugins::AppLinks& links) {
    return tk::testing::settle(loop, links.getInitialLink());
  }
  // Every subscription made here appends to the same `received`, so links from an earlier listener
  // stay in it after a cancel. The caller keeps the subscription to decide when listening ends.
  tk::StreamSubscription<std::string> listen(plugins::AppLinks& links) {
    return links.uriLinkStream().listen([this](const std::string& link) { received.push_back(link); });
  }
};

// The listener is in place before the launch link is asked for, so a launch link sent on the
// stream would show up in `received`. The exact match on one element rules that out, and the count
// of 2 matches the two questions asked.
TEST_F(AppLinksHostTest, TheLaunchLinkIsAnsweredAtEveryCallAndNeverStreamed) {
  AppLinksHost host(bridge.host(), "https://quorvel.app/share/42");
  plugins::ChannelAppLinks links(bridge.app());
  auto subscription = listen(links);
  loop.runUntilIdle();

  EXPECT_EQ(initialLink(links), "https://quorvel.app/share/42");
  EXPECT_EQ(initialLink(links), "https://quorvel.app/share/42");
  host.open("https://quorvel.app/share/7");
  loop.runUntilIdle();

  EXPECT_THAT(received, ElementsAre("https://quorvel.app/share/7"));
  EXPECT_EQ(host.initialLinkRequests(), 2);
}

TEST_F(AppLinksHostTest, WithoutLaunchLinkTheAnswerIsNothing) {
  AppLinksHost host(bridge.host());
  plugins::ChannelAppLinks links(bridge.app());
  EXPECT_EQ(initialLink(links), std::nullopt);
}

TEST_F(AppLinksHostTest, LinksOpenedWhileNobodyListensComeInOrderOnceTheAppListens) {
  AppLinksHost host(bridge.host());
  plugins::ChannelAppLinks links(bridge.app());
  host.open("quorvel:///share/1");
  host.open("quorvel:///share/2");
  // Nobody has listened yet, so both links are held by the host; the later count of zero shows
  // that listening emptied the queue.
  EXPECT_EQ(host.waitingLinks(), 2U);

  auto subscription = listen(links);
  loop.runUntilIdle();
  host.open("quorvel:///share/3");
  loop.runUntilIdle();
  EXPECT_THAT(received, ElementsAre("quorvel:///share/1", "quorvel:///share/2", "quorvel:///share/3"));
  EXPECT_EQ(host.waitingLinks(), 0U);

  // Once the app stops listening, links wait again for the next listener.
  subscription.cancel();
  loop.runUntilIdle();
  host.open("quorvel:///share/4");
  loop.runUntilIdle();
  EXPECT_EQ(host.waitingLinks(), 1U);
  auto again = listen(links);
  loop.runUntilIdle();
  // Only the last element is compared, because `received` still holds the three links of the first
  // subscription.
  EXPECT_EQ(received.back(), "quorvel:///share/4");
}

TEST_F(AppLinksHostTest, TheOldestWaitingLinkGoesFirstWithoutBeingLogged) {
  tk::Log::ScopedCapture capture;
  AppLinksHost host(bridge.host());
  plugins::ChannelAppLinks links(bridge.app());
  // The `<=` opens one link more than fits: numbers 0 to kMaxWaitingLinks. Link 0 is therefore the
  // one dropped, and the first to arrive ends in "secret1".
  for (std::size_t i = 0; i <= AppLinksHost::kMaxWaitingLinks; ++i) {
    host.open("https://quorvel.app/auth/login?pseudo=secret" + std::to_string(i));
  }
  EXPECT_EQ(host.waitingLinks(), AppLinksHost::kMaxWaitingLinks);

  auto subscription = listen(links);
  loop.runUntilIdle();
  ASSERT_EQ(received.size(), AppLinksHost::kMaxWaitingLinks);
  EXPECT_EQ(received.front(), "https://quorvel.app/auth/login?pseudo=secret1");
  // One dropped link leaves one log line, and that line must not carry the link's query. The size
  // is asserted first because the next line indexes into the list.
  ASSERT_EQ(capture.lines().size(), 1U);
  EXPECT_THAT(capture.lines()[0], ::testing::Not(::testing::HasSubstr("secret")));
}

// The client is made first and outlives the host, whose inner scope ends before the question is
// asked. The call must then fail as if no host had ever served the channel.
TEST_F(AppLinksHostTest, ADestroyedHostNoLongerAnswers) {
  plugins::ChannelAppLinks links(bridge.app());
  { AppLinksHost host(bridge.host(), "https://quorvel.app/share/42"); }
  EXPECT_TRUE(tk::testing::failsWith<tk::MissingPluginException>(loop, links.getInitialLink()));
}

}  // namespace
}  // namespace platform::host::app_links_host_test
