// Opening links, sharing them and the support chat, through the app's channel
// clients and the host's own ends over an in-process bridge.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/lib/domains/shared/ui/components/containers/custom_banner.hpp"
#include "app/lib/domains/shared/utils/url_launch_exception.hpp"
#include "app/lib/domains/shared/utils/url_util.hpp"
#include "app/test/domains/shared/utils/utils_view_fixture.hpp"
#include "platform/host/share_host.hpp"
#include "platform/host/url_launcher_host.hpp"
#include "platform/plugins/channel_share_sheet.hpp"
#include "platform/plugins/channel_url_launcher.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/ui/stateless_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"

namespace quorvel::url_util_test {
namespace {

using tk::testing::findsNothing;
using tk::testing::findsOneWidget;

// The error a future failed with, as text; nothing when it succeeded.
std::optional<std::string> failureOf(const tk::Future<void>& future) {
  // get() rethrows the stored error. Something not derived from std::exception would pass through
  // and fail the test.
  try {
    future.get();
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

// A launcher whose questions break the program's own rules.
class BrokenLauncher final : public platform::plugins::UrlLauncher {
 public:
  // The error is put on the future, not thrown from the call. A std::logic_error stands apart from
  // a plain "cannot open", which would be the value false.
  tk::Future<bool> canLaunch(std::string) override {
    return tk::Future<bool>::error(std::make_exception_ptr(std::logic_error("launcher misused")));
  }
  tk::Future<bool> launch(std::string) override { return tk::Future<bool>::value(false); }
};

// Joins the app's channel clients to the host ends through one bridge, so a launch or share
// crosses it and tester.idle() is needed before the result is read. The url list records what
// reached the system, and the flag sets the system's answer.
struct UrlUtilTest : testing::UtilsViewFixture {
  // Declared before the hosts, which are built from its host end. Members are destroyed in reverse
  // order, so the hosts go first.
  tk::MessengerBridge bridge;
  std::vector<std::string> opened;
  bool systemOpens = true;
  std::unique_ptr<platform::host::UrlLauncherHost> launcherHost = std::make_unique<platform::host::UrlLauncherHost>(
      bridge.host(), [this](const std::string& url) {
        // Recorded before the answer is given, so a refused opening is in the list too.
        opened.push_back(url);
        return systemOpens;
      });
  std::unique_ptr<platform::host::ShareHost> shareHost = std::make_unique<platform::host::ShareHost>(bridge.host());
  // Taken while the fixture is constructed, before SetUp replaces the services. They are static,
  // so without the restore in TearDown a test's bridge clients would leak into the next test.
  UrlUtil::Services previous = UrlUtil::services();

  void SetUp() override {
    UrlUtil::setServices({.launcher = std::make_shared<platform::plugins::ChannelUrlLauncher>(bridge.app()),
                          .shareSheet = std::make_shared<platform::plugins::ChannelShareSheet>(bridge.app()),
                          .supportChat = {.address = "https://chat.quorvel.test/", .phoneNumber = "+33 6 12 34 56 78"}});
  }
  void TearDown() override { UrlUtil::setServices(previous); }
  // Works on a copy of the current services and changes the chat alone, so the launcher and share
  // sheet from SetUp stay in use.
  void useSupportChat(UrlUtil::SupportChat chat) {
    auto services = UrlUtil::services();
    services.supportChat = std::move(chat);
    UrlUtil::setServices(services);
  }
};

TEST_F(UrlUtilTest, LaunchOpensWhatTheSystemCanOpenAndFailsOtherwise) {
  show();
  auto launched = UrlUtil::launchUrl("https://apps.quorvel.test/app");
  tester.idle();
  ASSERT_TRUE(launched.isDone());
  EXPECT_EQ(failureOf(launched), std::nullopt);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://apps.quorvel.test/app"}));

  const std::string cannot = "URL can't be launched.";
  auto refused = UrlUtil::launchUrl("file:///etc/passwd");
  tester.idle();
  EXPECT_EQ(failureOf(refused), cannot);

  systemOpens = false;  // the system refuses at the last moment
  auto failed = UrlUtil::launchUrl("https://apps.quorvel.test/app");
  tester.idle();
  EXPECT_EQ(failureOf(failed), cannot);
  // No idle() comes before the result is read: an empty link is expected to fail without waiting
  // for the host.
  EXPECT_EQ(failureOf(UrlUtil::launchUrl("")), cannot);
  // The two entries are the first launch and the one the system refused; the file link and the
  // empty link added nothing.
  EXPECT_EQ(opened.size(), 2U);  // the refused scheme never reached the system

  // No host serving the channel: the channel's own error.
  launcherHost.reset();
  auto unserved = UrlUtil::launchUrl("https://apps.quorvel.test/app");
  tester.idle();
  EXPECT_THROW(unserved.get(), tk::MissingPluginException);

  // Empty services have no launcher, so the failure is the app's own exception type and not the
  // channel's.
  UrlUtil::setServices({});
  EXPECT_THROW(UrlUtil::launchUrl("https://apps.quorvel.test/app").get(), UrlLaunchException);
}

TEST_F(UrlUtilTest, ShareAnchorsOnTheWidgetAndWaitsForTheSheetToClose) {
  tk::BuildContext* button = nullptr;
  // The padding gives the expected x and y, 16 and 700, and the box gives the width and height,
  // 358 and 48. The builder sits inside the box, so its context measures that box.
  show({}, tk::Padding(tk::EdgeInsets::only(16, 700),
                       tk::Align({.alignment = tk::Alignment::topLeft()},
                                 tk::SizedBox({358.0, 48.0}, tk::Builder([&button](tk::BuildContext& context) -> tk::WidgetPtr {
                                                button = &context;
                                                return tk::SizedBox::expand();
                                              })))));
  ASSERT_NE(button, nullptr);
  auto shared = UrlUtil::shareUrl(*button, "https://quorvel.test/share/12");
  tester.idle();
  ASSERT_EQ(shareHost->openSheets().size(), 1U);
  EXPECT_EQ(shareHost->openSheets()[0], (platform::host::ShareHost::Sheet{
                                            .text = "https://quorvel.test/share/12", .x = 16, .y = 700, .width = 358, .height = 48}));
  // The future stays open as long as the sheet does; closing the sheet on the host side completes
  // it.
  EXPECT_FALSE(shared.isDone());
  shareHost->closeSheet();
  tester.idle();
  ASSERT_TRUE(shared.isDone());
  EXPECT_EQ(failureOf(shared), std::nullopt);

  // A file goes the same way, under its plain name.
  auto file = UrlUtil::shareFile(*button, {'%', 'P', 'D', 'F'}, "document.pdf");
  tester.idle();
  ASSERT_EQ(shareHost->openSheets().size(), 1U);
  EXPECT_EQ(shareHost->openSheets()[0].fileName, "document.pdf");
  EXPECT_EQ(shareHost->openSheets()[0].bytes, (std::vector<std::uint8_t>{'%', 'P', 'D', 'F'}));
  // One side is enough to show that the file carries the anchor too, as the whole rectangle was
  // compared for the link.
  EXPECT_EQ(shareHost->openSheets()[0].width, 358);
  shareHost->closeSheet();
  tester.idle();
  EXPECT_EQ(failureOf(file), std::nullopt);

  // A sheet that cannot be shown is logged, never thrown at the screen.
  shareHost.reset();
  // The capture must exist before the share is tried, or the logged line would be missed. The
  // future itself still succeeds.
  tk::Log::ScopedCapture log;
  auto unserved = UrlUtil::shareUrl(*button, "https://quorvel.test/share/12");
  tester.idle();
  ASSERT_TRUE(unserved.isDone());
  EXPECT_EQ(failureOf(unserved), std::nullopt);
  EXPECT_THAT(log.lines(), ::testing::Contains(::testing::StartsWith("[Share] share failed: ")));
}

// A chat that cannot be opened is reported to the user through the banner, so the returned future
// succeeds in the failing rows as well.
TEST_F(UrlUtilTest, SupportOpensTheChatOrShowsTheErrorBanner) {
  show();
  auto asked = UrlUtil::askSupport(page());
  tester.idle();
  EXPECT_EQ(failureOf(asked), std::nullopt);
  // The configured number "+33 6 12 34 56 78" reaches the link as digits alone, appended to the
  // address.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://chat.quorvel.test/33612345678"}));
  // A banner would show up with a new frame, so one is drawn before its absence is checked.
  tester.pump();
  EXPECT_THAT(tk::find::byType<CustomBanner>(), findsNothing());

  struct Case {
    const char* name;
    UrlUtil::SupportChat chat;
    bool systemOpens;
  };
  const Case failures[] = {
      {"no settings", {}, true},
      {"no phone number", {.address = "https://chat.quorvel.test/"}, true},
      {"a scheme the host refuses", {.address = "chat://", .phoneNumber = "33612345678"}, true},
      {"the system refuses", {.address = "https://chat.quorvel.test/", .phoneNumber = "33612345678"}, false},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.name);
    useSupportChat(c.chat);
    // Set again for each row, so that an earlier row's answer does not carry over.
    systemOpens = c.systemOpens;
    auto failed = UrlUtil::askSupport(page());
    tester.idle();
    EXPECT_EQ(failureOf(failed), std::nullopt);
    tester.pump();
    EXPECT_THAT(tk::find::byText("Le chat n'a pas pu s'ouvrir"), findsOneWidget());
    EXPECT_EQ(tester.widget<CustomBanner>(tk::find::byType<CustomBanner>()).options().type, BannerType::error);
    // Moves time on so that this banner is gone before the next row, where findsOneWidget would
    // fail on two.
    tester.pump(std::chrono::seconds(5));
  }
}

// Two limits of the error handling: a page that has left the tree gets no banner, and an error
// that is not about opening the link stays on the future.
TEST_F(UrlUtilTest, SupportShowsNothingOnceThePageIsGoneAndPassesOtherErrorsOn) {
  show();
  useSupportChat({});
  auto asked = UrlUtil::askSupport(page());
  // Replacing the tree before idle() runs the loop leaves askSupport with a context that is no
  // longer mounted when it deals with the failure.
  tester.pumpWidget(tk::SizedBox({}));  // the page goes while the link is tried
  tester.idle();
  EXPECT_EQ(failureOf(asked), std::nullopt);
  EXPECT_THAT(tk::find::byType<CustomBanner>(), findsNothing());

  // The first page was removed above, so a new one is needed to call from.
  show();
  auto services = UrlUtil::services();
  services.launcher = std::make_shared<BrokenLauncher>();
  services.supportChat = {.address = "https://chat.quorvel.test/", .phoneNumber = "33612345678"};
  UrlUtil::setServices(services);
  auto broken = UrlUtil::askSupport(page());
  tester.idle();
  EXPECT_THROW(broken.get(), std::logic_error);
}

TEST(SupportChatTest, TheLinkIsTheAddressAndTheNumbersDigits) {
  // Everything but digits is dropped, and the 0 in brackets is a digit like the others: 33, 0, 6,
  // 12 and 34 give 33061234.
  EXPECT_EQ((UrlUtil::SupportChat{"https://chat.quorvel.test/", "+33 (0)6 12-34"}.link()),
            "https://chat.quorvel.test/33061234");
  // If either half is missing the link is empty, not a partial address, and launchUrl refuses an
  // empty link.
  EXPECT_EQ((UrlUtil::SupportChat{"https://chat.quorvel.test/", ""}.link()), "");
  EXPECT_EQ((UrlUtil::SupportChat{"", "33612345678"}.link()), "");

  ::setenv("QUORVEL_SUPPORT_CHAT_ADDRESS", "https://chat.quorvel.test/", 1);
  ::setenv("QUORVEL_SUPPORT_PHONE_NUMBER", "33612345678", 1);
  EXPECT_EQ(UrlUtil::SupportChat::fromEnvironment().link(), "https://chat.quorvel.test/33612345678");
  ::unsetenv("QUORVEL_SUPPORT_CHAT_ADDRESS");
  ::unsetenv("QUORVEL_SUPPORT_PHONE_NUMBER");
  // The variables are read again on this call, so unsetting them takes effect at once.
  EXPECT_EQ(UrlUtil::SupportChat::fromEnvironment().link(), "");
}

}  // namespace
}  // namespace quorvel::url_util_test
