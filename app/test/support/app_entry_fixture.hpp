/*
 * Runs the app's entry point inside a test, with host objects playing the device's side of its
 * channels. The app talks through one end of a messenger bridge, and the host objects listen on
 * the other through a messenger that logs what they receive, so a test can check the order of
 * calls across channels. Construction brings up backend, tester and hosts; a test then calls
 * start() or launchToFirstScreen(), which run the loop until the entry is done. Teardown shuts the
 * app down while everything it borrowed still exists.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/lib/app_environment.hpp"
#include "app/lib/domains/shared/locators/locator.hpp"
#include "app/lib/domains/shared/navigation/navigation_router.hpp"
#include "app/lib/main.hpp"
#include "app/test/support/analytics_test_scope.hpp"
#include "devbackend/seed_loader.hpp"
#include "devbackend/test/test_server.hpp"
#include "platform/host/app_links_host.hpp"
#include "platform/host/local_notifications_host.hpp"
#include "platform/host/package_info_host.hpp"
#include "platform/host/scripted_tracking_prompt.hpp"
#include "platform/host/tracking_host_service.hpp"
#include "platform/host/vorlix_recording_host.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/recording_system_host.hpp"
#include "toolkit/channels/standard_method_codec.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets/app.hpp"

namespace quorvel::testing {

// The host's end of the connection, noting every call its host ends receive
// ("channel method"), in the order they come.
class OrderedHostMessenger final : public tk::BinaryMessenger {
 public:
  explicit OrderedHostMessenger(std::shared_ptr<tk::BinaryMessenger> host) : _host(std::move(host)) {}

  tk::Future<std::optional<tk::ByteBuffer>> send(std::string channel, tk::ByteBuffer message) override {
    return _host->send(std::move(channel), std::move(message));
  }
  void setMessageHandler(std::string channel, tk::BinaryMessageHandler handler) override {
    // Null goes on unwrapped, because a wrapper around it would count as a real handler and the
    // request to remove one would be lost.
    if (!handler) {
      _host->setMessageHandler(std::move(channel), nullptr);
      return;
    }
    // The wrapper holds its own share of the log rather than `this`, so it stays valid if the host
    // keeps it longer than this messenger lives.
    auto calls = _calls;
    _host->setMessageHandler(channel, [calls, channel, handler](tk::ByteBuffer message, tk::BinaryReply reply) {
      // Decoding must come before the message is moved into the handler. Noting the call first
      // also puts it ahead of calls the handler sets off itself. Method "show" on channel "a" is
      // noted as "a show", and a message that doesn't decode as "a ?".
      const auto call = tk::StandardMethodCodec::decodeMethodCall(message);
      calls->push_back(channel + " " + (call ? call->method : std::string("?")));
      handler(std::move(message), std::move(reply));
    });
  }
  [[nodiscard]] bool hasMessageHandler(std::string_view channel) const override {
    return _host->hasMessageHandler(channel);
  }

  [[nodiscard]] const std::vector<std::string>& calls() const { return *_calls; }

 private:
  std::shared_ptr<tk::BinaryMessenger> _host;
  std::shared_ptr<std::vector<std::string>> _calls = std::make_shared<std::vector<std::string>>();
};

// The device the app module runs on.
struct EntryDevice {
  tk::Size surface{390, 844};
  std::vector<tk::Locale> locales{tk::Locale("fr", "FR")};
  std::optional<std::string> launchLink;
  // What the SDK's analytics answers to "initialize".
  std::string sdkAnalytics = "unavailable";
};

// One device running the app module: the local backend on a free port (the
// demo data set when asked), the harness's binding and loop, the host ends of
// the channels behind a bridge, and a data directory of its own.
struct AppEntryFixture : ::testing::Test {
  using Device = EntryDevice;

  // The members below are built in their declared order before the body runs, so `host` and the
  // tester are ready for the parts that depend on `device`. Without seeding, the server gets an
  // empty function.
  explicit AppEntryFixture(bool seeded = false, Device device = {})
      : server(seeded ? seedDemo : std::function<void(devbackend::Backend&)>()),
        tester(tk::testing::TesterOptions{.surfaceSize = device.surface}) {
    // Starts the tester's clock at the server's time, so that times the server hands out are
    // measured against the same moment in the app.
    tester.clock().setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(server.clock().now()));
    tester.binding().setDeviceLocales(device.locales);
    std::filesystem::create_directories(dataDirectory);
    appLinks = std::make_unique<platform::host::AppLinksHost>(host, device.launchLink);
    vorlix = std::make_unique<platform::host::VorlixRecordingHost>(
        host, platform::host::VorlixRecordingHost::Settings{.analytics = {.status = device.sdkAnalytics}});
  }
  ~AppEntryFixture() override {
    // The app goes first, then the loop runs so that work still in flight can land while the
    // members it may use are alive. The directory is removed after that.
    quorvel::shutdown();
    tester.loop().runUntil([] { return false; });
    std::filesystem::remove_all(dataDirectory);
  }

  // An ASSERT_ leaves only this function: a missing variable or a failed load records a fatal
  // failure, but the caller carries on.
  static void seedDemo(devbackend::Backend& backend) {
    const char* seed = std::getenv("QUORVEL_DEMO_SEED");
    ASSERT_NE(seed, nullptr);
    ASSERT_TRUE(devbackend::SeedLoader::load(backend, seed));
  }

  // The result points at the fixture's loop, binding and locator, so it must not outlive the
  // fixture. Five parent_path() steps turn /x/lib/domains/shared/assets/translations into /x. A
  // trailing slash in the variable would use up one step and give /x/lib.
  AppEnvironment environment() {
    return {.loop = &tester.loop(),
            .binding = &tester.binding(),
            .messenger = bridge.app(),
            .dataDirectory = dataDirectory,
            // The translations sit at lib/domains/shared/assets/translations under it.
            .assetDirectory = std::filesystem::path(std::getenv("QUORVEL_TRANSLATIONS_DIR"))
                                  .parent_path()
                                  .parent_path()
                                  .parent_path()
                                  .parent_path()
                                  .parent_path(),
            .settings = {{"QUORVEL_BACKEND_URL", server.url("")},
                         {"QUORVEL_ANON_KEY", devbackend::testing::kAnonKey},
                         {"QUORVEL_VORLIX_APP_ID", "4f1b7c2e-9a3d-4e86-b5c0-7d2f8e1a6b39"}},
            .locator = &locator,
            .keepBindingVideoDecoder = true};
  }

  // Runs the entry until it handed the root view over (or failed), then lets
  // everything started land.
  tk::Future<void> start(std::optional<AppEnvironment> env = std::nullopt) {
    auto started = quorvel::main(env ? std::move(*env) : environment());
    // This has to be an EXPECT_, since an ASSERT_ can't be used in a function that returns a
    // value. The future is returned unread, which leaves a test free to examine a failed start.
    EXPECT_TRUE(tester.loop().runUntil([&] { return started.isDone(); }));
    settle();
    return started;
  }

  // The start, then the frames until the start view's chain decided the
  // first screen and its transition ended.
  void launchToFirstScreen() {
    auto started = quorvel::main(environment());
    ASSERT_TRUE(tester.loop().runUntil([&] { return started.isDone(); }));
    started.get();
    tester.pump();
    settle();
    tester.pumpAndSettle();
  }

  // A frame can start asynchronous work and finished work can ask for another frame, so the two
  // alternate. Five rounds is a fixed bound: longer chains need another call.
  void settle() {
    for (int round = 0; round < 5; ++round) {
      tester.loop().runUntil([] { return false; });
      tester.pump();
    }
  }

  // The app's router, as the screens reach it.
  std::shared_ptr<tk::Router> router() {
    // Needs the App widget in the tree, so call it after a launch.
    return tester.element(tk::find::byType<tk::App>()).read<NavigationRouter>().goRouter();
  }

  devbackend::testing::TestServer server;
  tk::testing::WidgetTester tester;
  AnalyticsTestScope analytics;
  // The random suffix keeps fixtures running at the same time out of each other's files. It must
  // stay declared above the hosts, whose paths are built from it.
  std::filesystem::path dataDirectory = std::filesystem::temp_directory_path() / ("quorvel-entry-" + tk::uuidV4());
  Locator locator;
  tk::MessengerBridge bridge;
  // The host objects below share this one messenger, which is what puts their calls in a single
  // ordered log. It needs `bridge` before it and has to precede them.
  std::shared_ptr<OrderedHostMessenger> host = std::make_shared<OrderedHostMessenger>(bridge.host());
  tk::RecordingSystemHost system{host};
  platform::host::PackageInfoHost packageInfo{host, {.version = "1.5.0", .buildNumber = "7"}};
  platform::host::LocalNotificationsHost notifications{host, dataDirectory / "host" / "notifications"};
  std::shared_ptr<platform::host::ScriptedTrackingPrompt> prompt =
      std::make_shared<platform::host::ScriptedTrackingPrompt>();
  std::shared_ptr<platform::host::TrackingHostService> tracking = platform::host::TrackingHostService::start(
      {.messenger = host, .dataDirectory = dataDirectory / "host", .prompt = prompt});
  std::unique_ptr<platform::host::AppLinksHost> appLinks;
  std::unique_ptr<platform::host::VorlixRecordingHost> vorlix;
};

}  // namespace quorvel::testing
