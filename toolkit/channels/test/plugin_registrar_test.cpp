/*
 * Checks how a registrar passes application events to its delegates and connects method-call
 * delegates to channels. NotingDelegate writes what it hears to a log shared within the test, so
 * one vector shows both who was called and in what order. EchoDelegate answers, fails or declines
 * by method name, and the app end of the bridge calls it through a channel of the same name. The
 * last test also ends the registrar's life early to see its channel go silent.
 */
#include "toolkit/channels/plugin_registrar.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/platform_exception.hpp"
#include "toolkit/testing/future_results.hpp"

namespace {

using tk::EncodableValue;
using tk::MethodCall;

// Notes each event under its name; answers the launch as told, or throws.
class NotingDelegate final : public tk::ApplicationDelegate {
 public:
  NotingDelegate(std::string name, std::vector<std::string>& log, bool takesLaunch = false, bool throws = false)
      : _name(std::move(name)), _log(log), _takesLaunch(takesLaunch), _throws(throws) {}

  bool didFinishLaunching(const LaunchOptions& options) override {
    note("launch " + options.url.value_or("-"));
    return _takesLaunch;
  }
  void didBecomeActive() override { note("active"); }
  void didRegisterForRemoteNotifications(const std::vector<std::uint8_t>& token) override {
    note("token " + std::to_string(token.size()));
  }
  void didFailToRegisterForRemoteNotifications(std::exception_ptr error) override {
    // The pointer is tested for null, not rethrown, so the log shows whether an error came along.
    note(error ? "failed" : "failed without error");
  }

 private:
  // Logs before throwing, so a failing delegate still leaves proof that it was called.
  void note(const std::string& event) {
    _log.push_back(_name + ": " + event);
    if (_throws) throw std::runtime_error("delegate broke");
  }
  std::string _name;
  // Borrowed: the test's vector must outlive the delegates, so tests declare it before the
  // registrar.
  std::vector<std::string>& _log;
  bool _takesLaunch;
  bool _throws;
};

class EchoDelegate final : public tk::MethodCallDelegate {
 public:
  // Throws directly instead of returning a failed future; the caller must still receive the code
  // and message, or a missing method for an unknown name.
  tk::Future<EncodableValue> handle(MethodCall call) override {
    if (call.method == "fail") throw tk::PlatformException("failed", "as asked");
    if (call.method == "echo") return tk::Future<EncodableValue>::value(call.arguments);
    throw tk::MissingPluginException();
  }
};

struct PluginRegistrarTest : ::testing::Test {
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  tk::MethodChannel app{"test/plugin", bridge.app()};
};

TEST_F(PluginRegistrarTest, EveryApplicationDelegateHearsEachEventInOrderEvenWhenOneThrows) {
  std::vector<std::string> log;
  tk::PluginRegistrar registrar(bridge.host());
  // This delegate throws on each event after logging it; b's entries prove that the registrar goes
  // on to the next one and lets no exception out.
  auto first = std::make_shared<NotingDelegate>("a", log, false, true);
  registrar.addApplicationDelegate(first);
  registrar.addApplicationDelegate(std::make_shared<NotingDelegate>("b", log));
  registrar.addApplicationDelegate(first);
  EXPECT_EQ(registrar.applicationDelegateCount(), 2U) << "a delegate added twice is kept once";

  // a throws and b returns false, so the launch counts as not taken.
  EXPECT_FALSE(registrar.didFinishLaunching({.url = "quorvel://x"})) << "nobody took the launch options";
  registrar.didBecomeActive();
  registrar.didRegisterForRemoteNotifications({0x0A, 0xFF});
  registrar.didFailToRegisterForRemoteNotifications(std::make_exception_ptr(std::runtime_error("no service")));
  EXPECT_EQ(log, (std::vector<std::string>{"a: launch quorvel://x", "b: launch quorvel://x", "a: active", "b: active",
                                           "a: token 2", "b: token 2", "a: failed", "b: failed"}));
}

TEST_F(PluginRegistrarTest, ALaunchTakenByOneDelegateIsTakenAndTheOthersStillHearIt) {
  std::vector<std::string> log;
  tk::PluginRegistrar registrar(bridge.host());
  // a takes the launch, yet b must hear it too: the registrar may not stop at the first true.
  registrar.addApplicationDelegate(std::make_shared<NotingDelegate>("a", log, true));
  registrar.addApplicationDelegate(std::make_shared<NotingDelegate>("b", log));
  EXPECT_TRUE(registrar.didFinishLaunching({}));
  EXPECT_EQ(log, (std::vector<std::string>{"a: launch -", "b: launch -"}));
}

TEST_F(PluginRegistrarTest, AMethodCallDelegateServesItsChannelWhileTheRegistrarLives) {
  {
    // The inner block destroys the registrar before the last two checks.
    tk::PluginRegistrar registrar(bridge.host());
    registrar.addMethodCallDelegate(std::make_shared<EchoDelegate>(),
                                    tk::MethodChannel("test/plugin", registrar.messenger()));
    EXPECT_EQ(tk::testing::settle(loop, app.invokeMethod("echo", "hi")), EncodableValue("hi"));
    const auto failed = app.invokeMethod("fail");
    loop.runUntilIdle();
    try {
      failed.get();
      ADD_FAILURE() << "no error";
    } catch (const tk::PlatformException& e) {
      EXPECT_EQ(e.code(), "failed");
      EXPECT_EQ(e.message(), "as asked");
    }
    EXPECT_TRUE(tk::testing::failsWith<tk::MissingPluginException>(loop, app.invokeMethod("other")));
  }
  // The handler went with the registrar, so the "echo" call that worked above now finds nobody.
  EXPECT_FALSE(bridge.host()->hasMessageHandler("test/plugin"));
  EXPECT_TRUE(tk::testing::failsWith<tk::MissingPluginException>(loop, app.invokeMethod("echo", "hi")));
}

}  // namespace
