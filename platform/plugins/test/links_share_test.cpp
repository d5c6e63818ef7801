// The link, share and package-information clients against a scripted host end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/plugins/channel_package_info_provider.hpp"
#include "platform/plugins/channel_share_sheet.hpp"
#include "platform/plugins/channel_url_launcher.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace platform::plugins::links_share_test {
namespace {

using tk::EncodableMap;
using tk::EncodableValue;

using tk::testing::failedWith;

// Fixture for clients that each speak on their own channel: a test scripts a host end by channel
// name, starts a client call on the app end and passes its future through settle() before reading
// it.
struct LinksShareClientTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::vector<tk::MethodCall> calls;

  // The host end of `channel` answers every call with `value`.
  void answer(const char* channel, EncodableValue value) {
    // The channel object is a temporary; the tests rely on the handler staying registered with the
    // bridge after it is gone. A second call for the same channel replaces the handler, while
    // calls keeps growing.
    tk::MethodChannel(channel, bridge.host()).setMethodCallHandler([this, value](tk::MethodCall call) {
      calls.push_back(call);
      return tk::Future<EncodableValue>::value(value);
    });
  }
  // Runs the loop until nothing is left to do, so the reply has been delivered, and hands the
  // future back for get() or failedWith().
  template <class T>
  tk::Future<T> settle(tk::Future<T> future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future;
  }
};

TEST_F(LinksShareClientTest, UrlLauncherAsksWithTheLinkAndReadsABool) {
  ChannelUrlLauncher launcher(bridge.app());
  answer(ChannelUrlLauncher::kChannelName, true);
  EXPECT_TRUE(settle(launcher.canLaunch("https://quorvel.test/a")).get());
  EXPECT_TRUE(settle(launcher.launch("https://quorvel.test/a")).get());
  // Same channel, new answer: a false from the host is a normal result of launch, not a failure.
  answer(ChannelUrlLauncher::kChannelName, false);
  EXPECT_FALSE(settle(launcher.launch("tel:+33600000000")).get());
  // One canLaunch and two launches so far. The count is taken before the failing calls below,
  // which would add to it.
  ASSERT_EQ(calls.size(), 3U);
  EXPECT_EQ(calls[0], (tk::MethodCall{"canLaunch", EncodableMap{{"url", "https://quorvel.test/a"}}}));
  EXPECT_EQ(calls[1].method, "launch");
  EXPECT_EQ(calls[2].arguments, (EncodableMap{{"url", "tel:+33600000000"}}));

  // Anything but a bool, and the host's own errors, fail the call.
  answer(ChannelUrlLauncher::kChannelName, "yes");
  // A non-empty text must not pass for true.
  EXPECT_TRUE(failedWith<std::runtime_error>(settle(launcher.canLaunch("https://quorvel.test"))));
  tk::MethodChannel(ChannelUrlLauncher::kChannelName, bridge.host())
      .setMethodCallHandler([](tk::MethodCall) -> tk::Future<EncodableValue> {
        throw tk::PlatformException("invalid_args", std::string("no url"));
      });
  EXPECT_TRUE(failedWith<tk::PlatformException>(settle(launcher.launch("https://quorvel.test"))));
  // Removing the handler gives a third kind of failure, told apart by its type from the host's own
  // PlatformException.
  tk::MethodChannel(ChannelUrlLauncher::kChannelName, bridge.host()).setMethodCallHandler(nullptr);
  EXPECT_TRUE(failedWith<tk::MissingPluginException>(settle(launcher.canLaunch("https://quorvel.test"))));
}

TEST_F(LinksShareClientTest, ShareSendsTheTextAndAnchorAndWaitsForTheHostsAnswer) {
  ChannelShareSheet sheet(bridge.app());
  // Lets the test decide when the host answers, standing for the moment the sheet closes. The
  // handler captures it by reference, so it must live until the share is settled.
  tk::Completer<EncodableValue> closed;
  tk::MethodChannel(ChannelShareSheet::kChannelName, bridge.host())
      .setMethodCallHandler([this, &closed](tk::MethodCall call) {
        calls.push_back(call);
        // Still open at this point, so the reply is held back until closed is completed.
        return closed.future();
      });
  auto shared = sheet.share("https://quorvel.test/share/7", {.x = 10, .y = 20.5, .width = 100, .height = 44});
  // Delivers the request only; settle() would not do here, as it expects a finished future.
  loop.runUntilIdle();
  ASSERT_EQ(calls.size(), 1U);
  // The anchor travels as a nested map of doubles: the 10 given for x arrives as 10.0.
  EXPECT_EQ(calls[0], (tk::MethodCall{"share", EncodableMap{{"text", "https://quorvel.test/share/7"},
                                                            {"origin", EncodableMap{{"x", 10.0},
                                                                                    {"y", 20.5},
                                                                                    {"width", 100.0},
                                                                                    {"height", 44.0}}}}}));
  EXPECT_FALSE(shared.isDone());  // the sheet is still open
  closed.complete(EncodableValue());
  // The share has no value to compare; get() is there to throw if it failed.
  settle(shared).get();

  tk::MethodChannel(ChannelShareSheet::kChannelName, bridge.host()).setMethodCallHandler(nullptr);
  // A default anchor is enough here, since the call fails for want of a handler.
  EXPECT_TRUE(failedWith<tk::MissingPluginException>(settle(sheet.share("x", {}))));
}

TEST_F(LinksShareClientTest, PackageInfoReadsTheHostsMapAndRefusesOneWithoutVersion) {
  ChannelPackageInfoProvider provider(bridge.app());
  answer(ChannelPackageInfoProvider::kChannelName,
         EncodableMap{{"appName", "Quorvel"}, {"version", "2.3.0"}, {"buildNumber", "57"}});
  EXPECT_EQ(settle(provider.fromPlatform()).get(),
            (PackageInfo{.appName = "Quorvel", .version = "2.3.0", .buildNumber = "57"}));
  // at() throws if no call arrived, where an index would read past the end.
  EXPECT_EQ(calls.at(0).method, "getAll");

  // Only the version is required; the app name and build number keep the defaults of PackageInfo.
  answer(ChannelPackageInfoProvider::kChannelName, EncodableMap{{"version", "2.3.0"}});
  EXPECT_EQ(settle(provider.fromPlatform()).get(), (PackageInfo{.version = "2.3.0"}));

  // An empty version is refused like a missing one, and the number 2 is not turned into text.
  const std::vector<std::pair<std::string, EncodableValue>> malformed{
      {"not a map", EncodableValue("2.3.0")},
      {"no version", EncodableMap{{"appName", "Quorvel"}}},
      {"empty version", EncodableMap{{"version", ""}}},
      {"version as number", EncodableMap{{"version", 2}}},
  };
  // The trace names the failing case, as the assertion is the same line for all four.
  for (const auto& [name, value] : malformed) {
    SCOPED_TRACE(name);
    answer(ChannelPackageInfoProvider::kChannelName, value);
    EXPECT_TRUE(failedWith<std::runtime_error>(settle(provider.fromPlatform())));
  }
}

}  // namespace
}  // namespace platform::plugins::links_share_test
