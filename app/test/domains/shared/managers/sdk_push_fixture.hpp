#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/managers/vorlix_manager.hpp"
#include "packages/vorlix_core/scoped_platform.hpp"
#include "packages/vorlix_core/vorlix_core_method_channel.hpp"
#include "packages/vorlix_notifications/vorlix_notifications_method_channel.hpp"
#include "platform/host/push_host.hpp"
#include "platform/host/vorlix_recording_host.hpp"
#include "platform/plugins/channel_push_messaging.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_http_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/testing/future_results.hpp"

namespace quorvel::testing {

// The device's side of the SDK and of push messaging: the real host ends
// behind a messenger bridge, with the app's clients of them. Made on the
// test's loop. The notification question answers `allowNotifications`.
struct SdkPushDevice {
  using Host = platform::host::VorlixRecordingHost;

  explicit SdkPushDevice(std::optional<tk::Clock::Monotonic> delay =
                             platform::host::PushHost::kDefaultRegistrationDelay)
      : registrationDelay(delay) {}
  ~SdkPushDevice() { std::filesystem::remove_all(dataDirectory); }
  SdkPushDevice(const SdkPushDevice&) = delete;
  SdkPushDevice& operator=(const SdkPushDevice&) = delete;

  // Another device: nothing kept, the push host started again.
  void reset() {
    pushHost.reset();
    std::filesystem::remove_all(dataDirectory);
    pushHost = startPushHost();
  }

  VorlixManager::Dependencies vorlixDependencies(std::shared_ptr<platform::supabase::SupabaseClient> client) const {
    return {.client = std::move(client), .messaging = messaging};
  }
  std::shared_ptr<platform::host::PushHost> startPushHost() {
    return platform::host::PushHost::start({.messenger = bridge.host(),
                                            .dataDirectory = dataDirectory,
                                            .prompt =
                                                [this] {
                                                  ++questionsAsked;
                                                  return tk::Future<bool>::value(allowNotifications);
                                                },
                                            .registrationDelay = registrationDelay});
  }
  // The calls of `method` on "vorlix_core", their arguments as JSON text.
  std::vector<std::string> coreCalls(std::string_view method) const {
    std::vector<std::string> texts;
    for (const auto& arguments : vorlixHost.argumentsOf(Host::kCoreChannel, method)) texts.push_back(arguments.dump());
    return texts;
  }

  std::optional<tk::Clock::Monotonic> registrationDelay;
  std::filesystem::path dataDirectory = std::filesystem::temp_directory_path() / ("quorvel-sdk-push-" + tk::uuidV4());
  tk::MessengerBridge bridge;
  bool allowNotifications = true;
  int questionsAsked = 0;
  Host vorlixHost{bridge.host()};
  std::shared_ptr<platform::host::PushHost> pushHost = startPushHost();
  std::shared_ptr<platform::plugins::ChannelPushMessaging> messaging =
      std::make_shared<platform::plugins::ChannelPushMessaging>(bridge.app());
  // The SDK's facades reach this device's host for the device's life.
  std::shared_ptr<vorlix::VorlixCoreMethodChannel> coreChannel =
      std::make_shared<vorlix::VorlixCoreMethodChannel>(bridge.app(), "6f1c2a3e-1111-4222-8333-944455556666");
  vorlix::ScopedPlatform<vorlix::VorlixCorePlatform> core{coreChannel};
  vorlix::ScopedPlatform<vorlix::VorlixNotificationsPlatform> notifications{
      std::make_shared<vorlix::VorlixNotificationsMethodChannel>(bridge.app())};
};

// The backend client over a scripted transport on a test clock, and the
// device's side of the SDK and of push messaging.
struct SdkPushFixture : ::testing::Test {
  using Answer = platform::testing::FakeHttpClient::Answer;

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::Log::ScopedCapture log;
  std::shared_ptr<platform::testing::FakeHttpClient> http = std::make_shared<platform::testing::FakeHttpClient>();
  std::shared_ptr<platform::supabase::SupabaseClient> client = std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make("https://project.test", "anon-key", false), http,
      std::make_shared<platform::testing::FakeWebSocketConnector>(), std::make_shared<tk::InMemoryPreferencesStore>());
  SdkPushDevice device;

  // Signs the client in as the user `id` with `email` (absent for an
  // anonymous account).
  void signInAs(const std::string& id, std::optional<std::string> email) {
    nlohmann::json user{{"id", id}, {"is_anonymous", !email.has_value()}};
    if (email) user["email"] = *email;
    http->enqueue(Answer::json(200, {{"access_token", "access-" + id},
                                     {"token_type", "bearer"},
                                     {"expires_in", 3600},
                                     {"refresh_token", "refresh-" + id},
                                     {"user", user}}));
    auto signedIn = client->auth().signInWithPassword("x@b.test", "password");
    loop.runUntilIdle();
    ASSERT_TRUE(signedIn.isDone() && !signedIn.hasError());
  }
  template <class T>
  T settle(const tk::Future<T>& future) {
    return tk::testing::settle(loop, future);
  }
  void signOut() {
    client->auth().forgetSession();
    loop.runUntilIdle();
  }
  // The console lines that start with `prefix`.
  std::vector<std::string> linesStartingWith(std::string_view prefix) const {
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) {
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace quorvel::testing
