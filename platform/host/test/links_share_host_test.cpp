// The host ends of link opening, the share sheet and the package information,
// reached by the app's own clients over an in-process bridge.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/host/detail/project_version.hpp"
#include "platform/host/package_info_host.hpp"
#include "platform/host/share_host.hpp"
#include "platform/host/url_launcher_host.hpp"
#include "platform/plugins/channel_package_info_provider.hpp"
#include "platform/plugins/channel_share_sheet.hpp"
#include "platform/plugins/channel_url_launcher.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/scoped_environment.hpp"

namespace platform::host::links_share_host_test {
namespace {

using tk::testing::ScopedEnvironment;

// Each test builds the host and the client it needs on this bridge; the fixture holds only the
// transport and the two helpers that wait for an answer.
struct LinksShareHostTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;

  // Runs the loop until the answer is in and hands the future back, so that get() can follow in
  // the same expression.
  template <class T>
  tk::Future<T> settle(tk::Future<T> future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future;
  }
  // The error code the host answered, or nothing when the call succeeded.
  template <class T>
  std::optional<std::string> errorCode(tk::Future<T> future) {
    // Only PlatformException becomes a code; anything else thrown by get() goes on and fails the
    // test.
    try {
      settle(future).get();
    } catch (const tk::PlatformException& error) {
      return error.code();
    }
    return std::nullopt;
  }
};

TEST(UrlLauncherHostPolicyTest, OpensOnlyWebMailAndPhoneLinks) {
  const struct {
    const char* url;
    bool launchable;
  } cases[] = {
      {"https://chat.example/33600000000", true},
      {"HTTP://quorvel.test/a?b=c#d", true},
      {"https://user@quorvel.test", true},
      {"mailto:support@quorvel.test", true},
      {"tel:+33600000000", true},
      {"https://", false},
      {"https:///path", false},
      {"https://@/", false},
      {"http:quorvel.test", false},
      {"mailto:", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"quorvel://share/1", false},
      {"sms:+33600000000", false},
      {"https://quorvel.test/a b", false},
      {"https://quorvel.test/\n", false},
      {"//quorvel.test", false},
      {"", false},
      {"1http://quorvel.test", false},
  };
  for (const auto& c : cases) EXPECT_EQ(UrlLauncherHost::isLaunchable(c.url), c.launchable) << c.url;
}

TEST_F(LinksShareHostTest, UrlLauncherHandsOnlyCheckedLinksToTheSystem) {
  std::vector<std::string> opened;
  bool systemOpens = true;
  // Captures by reference, so setting systemOpens to false later changes what the same host gets
  // from the system.
  UrlLauncherHost host(bridge.host(), [&](const std::string& url) {
    opened.push_back(url);
    return systemOpens;
  });
  plugins::ChannelUrlLauncher launcher(bridge.app());

  EXPECT_TRUE(settle(launcher.canLaunch("https://quorvel.test/store")).get());
  EXPECT_FALSE(settle(launcher.canLaunch("file:///etc/passwd")).get());
  EXPECT_TRUE(opened.empty());  // asking opens nothing

  EXPECT_TRUE(settle(launcher.launch("https://quorvel.test/store")).get());
  EXPECT_FALSE(settle(launcher.launch("javascript:alert(1)")).get());
  systemOpens = false;
  // The link passes the check and is handed over, but the system declines it, and that false is
  // what the app receives. This is why the mail link is in opened below and the script one is not.
  EXPECT_FALSE(settle(launcher.launch("mailto:support@quorvel.test")).get());
  EXPECT_EQ(opened, (std::vector<std::string>{"https://quorvel.test/store", "mailto:support@quorvel.test"}));

  tk::MethodChannel raw(UrlLauncherHost::kChannelName, bridge.app());
  // A wrong type or missing arguments is an error, unlike a link that is merely refused, which
  // answers false.
  EXPECT_EQ(errorCode(raw.invokeMethod("launch", tk::EncodableMap{{"url", 3}})), "invalid_args");
  EXPECT_EQ(errorCode(raw.invokeMethod("launch")), "invalid_args");
}

TEST_F(LinksShareHostTest, ShareAnswersWhenTheUserClosesTheSheet) {
  ShareHost host(bridge.host());
  std::vector<ShareHost::Sheet> told;
  host.setOnSheetOpened([&](const ShareHost::Sheet& sheet) { told.push_back(sheet); });
  plugins::ChannelShareSheet sheet(bridge.app());

  // Two requests before any sheet is closed: both stay open together, and each call remains
  // unanswered until its own sheet closes.
  auto first = sheet.share("https://quorvel.test/share/1", {.x = 16, .y = 700, .width = 358, .height = 48});
  auto second = sheet.share("https://quorvel.test/share/2", {});
  loop.runUntilIdle();
  const ShareHost::Sheet expectedFirst{.text = "https://quorvel.test/share/1", .x = 16, .y = 700, .width = 358, .height = 48};
  ASSERT_EQ(host.openSheets().size(), 2U);
  EXPECT_EQ(host.openSheets()[0], expectedFirst);
  EXPECT_EQ(told.size(), 2U);
  EXPECT_FALSE(first.isDone());

  // Sheets close in the order they were opened, so the first call is answered while the second
  // still waits.
  EXPECT_TRUE(host.closeSheet());
  settle(first).get();
  EXPECT_FALSE(second.isDone());
  EXPECT_TRUE(host.closeSheet());
  settle(second).get();
  // With no sheet left there is nothing to close, which false says.
  EXPECT_FALSE(host.closeSheet());
}

TEST_F(LinksShareHostTest, ShareOffersAFileUnderAPlainName) {
  ShareHost host(bridge.host());
  plugins::ChannelShareSheet sheet(bridge.app());
  const std::vector<std::uint8_t> pdf{'%', 'P', 'D', 'F'};
  // The directories in the name are dropped: "../../tmp/document.pdf" is offered as
  // "document.pdf".
  auto shared = sheet.shareFile(pdf, "../../tmp/document.pdf", {.width = 10, .height = 10});
  loop.runUntilIdle();
  ASSERT_EQ(host.openSheets().size(), 1U);
  const auto open = host.openSheets()[0];
  EXPECT_EQ(open.bytes, pdf);
  EXPECT_EQ(open.fileName, "document.pdf");
  // A shared file carries no text.
  EXPECT_TRUE(open.text.empty());
  EXPECT_EQ(open.width, 10);
  EXPECT_TRUE(host.closeSheet());
  settle(shared).get();
}

TEST_F(LinksShareHostTest, ShareRefusesMalformedRequestsAndClosesOpenSheetsWhenItGoes) {
  tk::MethodChannel raw(ShareHost::kChannelName, bridge.app());
  plugins::ChannelShareSheet sheet(bridge.app());
  // Declared outside the host's scope because it has to outlive the host; optional because the
  // call is made only once the host exists.
  std::optional<tk::Future<void>> open;
  {
    ShareHost host(bridge.host());
    // Each entry breaks one rule: a share needs a text that is not empty, or bytes that are not
    // empty together with a name, and an origin, when given, must be a full map without negative
    // sizes.
    const std::vector<std::pair<std::string, tk::EncodableValue>> malformed{
        {"no text", tk::EncodableMap{}},
        {"empty text", tk::EncodableMap{{"text", ""}}},
        {"origin not a map", tk::EncodableMap{{"text", "a"}, {"origin", 1}}},
        {"origin without height", tk::EncodableMap{{"text", "a"}, {"origin", tk::EncodableMap{{"x", 0}, {"y", 0}, {"width", 1}}}}},
        {"negative width",
         tk::EncodableMap{{"text", "a"}, {"origin", tk::EncodableMap{{"x", 0}, {"y", 0}, {"width", -1}, {"height", 1}}}}},
        {"file without name", tk::EncodableMap{{"bytes", std::vector<std::uint8_t>{1}}}},
        {"file with empty bytes", tk::EncodableMap{{"bytes", std::vector<std::uint8_t>{}}, {"fileName", "a.pdf"}}},
        {"bytes as text", tk::EncodableMap{{"bytes", "%PDF"}, {"fileName", "a.pdf"}}},
    };
    for (const auto& [name, arguments] : malformed) {
      SCOPED_TRACE(name);
      EXPECT_EQ(errorCode(raw.invokeMethod("share", arguments)), "invalid_args");
    }
    // A refused request opens no sheet, so the one opened next is the only one the host has to
    // close when it goes.
    EXPECT_TRUE(host.openSheets().empty());
    open = sheet.share("https://quorvel.test/share/3", {.width = 1, .height = 1});
    loop.runUntilIdle();
    EXPECT_FALSE(open->isDone());
  }
  // The host is gone by now and answered the waiting call on its way out, without an error;
  // otherwise the app would wait for ever.
  settle(*open).get();
}

TEST_F(LinksShareHostTest, PackageInfoAnswersTheVersionSettingOrTheProjectsVersion) {
  plugins::ChannelPackageInfoProvider provider(bridge.app());
  // regex_match covers the whole text, so a suffix after the three numbers would fail.
  EXPECT_TRUE(std::regex_match(std::string(detail::projectVersion()), std::regex(R"(\d+\.\d+\.\d+)")));
  {
    // Null for both settings leaves the project's version and the build number "1" as the answer.
    ScopedEnvironment version("QUORVEL_APP_VERSION", nullptr);
    ScopedEnvironment build("QUORVEL_APP_BUILD_NUMBER", nullptr);
    // Built after the settings and destroyed before them, so the host lives entirely within the
    // environment under test.
    PackageInfoHost host(bridge.host());
    EXPECT_EQ(settle(provider.fromPlatform()).get(),
              (plugins::PackageInfo{.appName = "Quorvel", .version = detail::projectVersion(), .buildNumber = "1"}));
  }
  {
    // Both settings win over the defaults.
    ScopedEnvironment version("QUORVEL_APP_VERSION", "2.4.1");
    ScopedEnvironment build("QUORVEL_APP_BUILD_NUMBER", "88");
    PackageInfoHost host(bridge.host());
    EXPECT_EQ(settle(provider.fromPlatform()).get(),
              (plugins::PackageInfo{.appName = "Quorvel", .version = "2.4.1", .buildNumber = "88"}));
  }
}

}  // namespace
}  // namespace platform::host::links_share_host_test
