// The host's plug-ins and what the frameworks behind them reach of the device.
#include "host/native_plugins.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host_services.hpp"
#include "host/test/fake_page_link.hpp"
#include "platform/host/push_host.hpp"
#include "platform/plugins/channel_app_links.hpp"
#include "platform/uikit/ui_application.hpp"
#include "platform/uikit/un_user_notification_center.hpp"
#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/testing/future_results.hpp"

namespace host::native_plugins_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Target = NativePlugins::LinkTarget;

// Notes the token callbacks the plug-ins hear.
class TokenDelegate final : public tk::ApplicationDelegate {
 public:
  void didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& token) override { tokens.push_back(token); }
  // A null error is not counted, so a count of one also proves that a real error was handed over.
  void didFailToRegisterForRemoteNotifications(std::exception_ptr error) override {
    if (error) ++failures;
  }
  std::vector<std::vector<std::uint8_t>> tokens;
  int failures = 0;
};

struct NativePluginsTest : ::testing::Test {
  // Declared before the loop, which is built on it. Time moves when a test advances this clock, so
  // the delays below cost no real waiting.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  const fs::path data = fs::temp_directory_path() / ("quorvel-native-plugins-" + tk::uuidV4());
  tk::MessengerBridge bridge;
  int prompts = 0;
  // Stands for the user who has not answered yet: empty until the push end asks, then pending
  // until a test completes it.
  std::optional<tk::Completer<bool>> prompt;
  std::shared_ptr<platform::host::PushHost> push;
  std::vector<std::string> inApp;
  std::vector<std::string> inPage;
  std::optional<NativePlugins> plugins;

  // The application and the notification centre are shared by the whole process, so what an
  // earlier test left in them is cleared first.
  NativePluginsTest() {
    ios::UIApplication::shared().reset();
    ios::UNUserNotificationCenter::current().reset();
  }
  // The plug-ins go before the push end they were given, then the shared objects are cleared, and
  // the data directory is removed when its users are gone.
  ~NativePluginsTest() override {
    plugins.reset();
    push.reset();
    ios::UIApplication::shared().reset();
    ios::UNUserNotificationCenter::current().reset();
    fs::remove_all(data);
  }

  // Called by the tests and not by the constructor, because they choose the delay: one second by
  // default, or nullopt for a device that never registers. The push end comes first because the
  // plug-ins are given it.
  void start(std::optional<tk::Clock::Monotonic> registrationDelay = 1s) {
    push = platform::host::PushHost::start({.messenger = bridge.host(),
                                            .dataDirectory = data,
                                            .prompt =
                                                [this] {
                                                  ++prompts;
                                                  // Each question gets a new completer, and its
                                                  // unfinished future goes back to the push end. The
                                                  // answer is then up to the test.
                                                  prompt.emplace();
                                                  return prompt->future();
                                                },
                                            .registrationDelay = registrationDelay});
    plugins.emplace(NativePlugins::Options{.messenger = bridge.host(),
                                           .push = push,
                                           .openInApp = [this](const std::string& url) { inApp.push_back(url); },
                                           .openInPage = [this](const std::string& url) { inPage.push_back(url); }});
  }
};

TEST(NativePluginsLinksTest, WebLinksGoToAPageTheAppsSchemeToTheAppAndNothingElseOpens) {
  struct Case {
    const char* url;
    Target target;
  };
  const std::vector<Case> cases{
      {"https://quorvel.app/sheets/1", Target::page},
      {"HTTP://example.org", Target::page},
      {"quorvel:///share/1", Target::app},
      {"Quorvel://sheets/2?x=1", Target::app},
      {"http://", Target::refused},
      {"https://a b.org", Target::refused},
      {"quorvel://sheet\n1", Target::refused},
      {"quorvelx://a", Target::refused},
      {"mailto:a@b.org", Target::refused},
      {"tel:+33100000000", Target::refused},
      {"file:///etc/passwd", Target::refused},
      {"javascript:alert(1)", Target::refused},
      {"/bin/sh -c ls", Target::refused},
      {"", Target::refused},
  };
  for (const auto& c : cases) {
    // The link is printed on a failure, since the rows of the table share this one line.
    EXPECT_EQ(NativePlugins::targetOf(c.url), c.target) << c.url;
  }
}

TEST_F(NativePluginsTest, TheApplicationsOpenerFollowsTheTargetsWhileThePluginsLive) {
  start();
  auto& application = ios::UIApplication::shared();
  std::vector<bool> opened;
  for (const char* url : {"https://quorvel.app/x", "quorvel:///share/1", "ftp://example.org/f"}) {
    // The loop is not run before the answers are compared, so each callback has to come by the
    // time the calls return. The ftp link is answered false and reaches neither list.
    application.open(url, [&](bool done) { opened.push_back(done); });
  }
  EXPECT_EQ(opened, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(inPage, std::vector<std::string>{"https://quorvel.app/x"});
  EXPECT_EQ(inApp, std::vector<std::string>{"quorvel:///share/1"});

  plugins.reset();
  application.open("https://quorvel.app/y", [&](bool done) { opened.push_back(done); });
  EXPECT_FALSE(opened.back()) << "no opener once the plug-ins are gone";
  // Still one entry, so the second web link did not slip through to the page.
  EXPECT_EQ(inPage.size(), 1U);
}

TEST_F(NativePluginsTest, TheNotificationCentresPermissionIsThePushEnds) {
  start();
  auto& centre = ios::UNUserNotificationCenter::current();
  // The settings come through a callback, so the loop is run until idle before the value is read.
  // If no callback came, the result stays empty and equals no status.
  const auto status = [&] {
    std::optional<ios::UNAuthorizationStatus> read;
    centre.getNotificationSettings([&](ios::UNNotificationSettings settings) { read = settings.authorizationStatus; });
    loop.runUntilIdle();
    return read;
  };
  EXPECT_EQ(status(), ios::UNAuthorizationStatus::notDetermined);

  std::optional<bool> granted;
  const auto ask = [&] {
    // Forgets the last answer, so that a second request cannot pass on the first one's result.
    granted.reset();
    centre.requestAuthorization(ios::UNAuthorizationOptions::alert | ios::UNAuthorizationOptions::badge |
                                    ios::UNAuthorizationOptions::sound,
                                [&](bool answer, std::exception_ptr error) {
                                  EXPECT_FALSE(error);
                                  granted = answer;
                                });
    loop.runUntilIdle();
  };
  ask();
  // An assertion that ends the test, because the prompt is dereferenced below and is empty if
  // nobody asked.
  ASSERT_EQ(prompts, 1) << "asked through the push end's prompt";
  // This tests whether the optional holds an answer, not what the answer is. A refusal that had
  // already arrived would fail here too.
  EXPECT_FALSE(granted) << "waits for the user";
  // One answer has to show in three places: the waiting callback, the push end's own status and
  // the notification centre's settings.
  prompt->complete(true);
  loop.runUntilIdle();
  EXPECT_EQ(granted, true);
  EXPECT_EQ(push->authorizationStatus(), platform::host::PushHost::Status::authorized);
  EXPECT_EQ(status(), ios::UNAuthorizationStatus::authorized);

  // The app's own channel reads the same state, and nobody is asked again.
  const auto settings = tk::testing::settle(
      loop, tk::MethodChannel("quorvel/push", bridge.app()).invokeMethod("getNotificationSettings"));
  EXPECT_EQ(settings, tk::EncodableValue(tk::EncodableMap{{"authorizationStatus", "authorized"}}));
  ask();
  EXPECT_EQ(granted, true);
  // The second request was granted without a new prompt; had it asked, the count would be 2 and
  // the new completer would leave the request waiting.
  EXPECT_EQ(prompts, 1);
}

TEST_F(NativePluginsTest, ADeviceTokenRequestIsAnsweredWithThePushEndsTokenOnceRegistered) {
  start(1s);
  auto delegate = std::make_shared<TokenDelegate>();
  plugins->registrar().addApplicationDelegate(delegate);
  // Before the device registered: answered once it has.
  ios::UIApplication::shared().registerForRemoteNotifications();
  loop.runUntilIdle();
  // Running the loop until idle does not move the fake clock, so the one second delay has not
  // passed and no token is due.
  EXPECT_TRUE(delegate->tokens.empty());
  // Advancing the clock is enough to deliver the token; the loop is not run again before the
  // check.
  clock.advance(1s);
  ASSERT_EQ(delegate->tokens.size(), 1U);
  const auto token = push->deviceToken();
  ASSERT_TRUE(token);
  std::string hex;
  // Two lower-case digits for each byte, with a leading zero where needed: the byte 10 becomes
  // "0a". The push end gives its token as text in this form, the delegate gets the raw bytes.
  for (const auto byte : delegate->tokens[0]) hex += fmt::format("{:02x}", byte);
  EXPECT_EQ(hex, *token);
  EXPECT_EQ(delegate->failures, 0);

  // The device is registered by now, so there is no delay left. The answer still waits for the
  // next run of the loop, and a caller does not hear it before its own call has returned.
  ios::UIApplication::shared().registerForRemoteNotifications();
  EXPECT_EQ(delegate->tokens.size(), 1U) << "never answered inside the request";
  loop.runUntilIdle();
  EXPECT_EQ(delegate->tokens.size(), 2U);
}

TEST_F(NativePluginsTest, ADeviceThatNeverRegistersFailsTheRequestAfterOneDelay) {
  start(std::nullopt);
  auto delegate = std::make_shared<TokenDelegate>();
  plugins->registrar().addApplicationDelegate(delegate);
  ios::UIApplication::shared().registerForRemoteNotifications();
  // With no registration to wait for, the request gives up after the push end's default delay. The
  // count below shows that it fails once.
  clock.advance(platform::host::PushHost::kDefaultRegistrationDelay);
  EXPECT_TRUE(delegate->tokens.empty());
  EXPECT_EQ(delegate->failures, 1);
}

TEST_F(NativePluginsTest, TheHostServesTheNotificationsChannelWithThePluginAndLeavesTheLaunchLinkToTheApp) {
  testing::FakePageLink page;
  // start() is not called here: the host's own services bring the plug-ins, and the fixture's push
  // and plugins stay empty.
  HostServices services(loop, bridge.host(), page, {.dataDirectory = data, .launchLinks = {"quorvel:///share/9"}});
  const auto version = tk::testing::settle(
      loop, tk::MethodChannel("vorlix_notifications", bridge.app()).invokeMethod("getPlatformVersion"));
  // An answer at all shows that the host has a handler on this channel.
  EXPECT_EQ(version, tk::EncodableValue("iOS 17.0"));
  EXPECT_NE(ios::UNUserNotificationCenter::current().delegate(), nullptr)
      << "the framework's delegate is in place from the launch";
  // The plug-in did not take the launch: the link still reaches the app.
  platform::plugins::ChannelAppLinks links(bridge.app());
  std::vector<std::string> opened;
  // The link was given at launch, before anyone listened, so it has to be kept until this
  // subscription. Comparing the whole list also rules out a second delivery.
  auto subscription = links.uriLinkStream().listen([&](const std::string& link) { opened.push_back(link); });
  loop.runUntilIdle();
  EXPECT_EQ(opened, std::vector<std::string>{"quorvel:///share/9"});
}

}  // namespace
}  // namespace host::native_plugins_test
