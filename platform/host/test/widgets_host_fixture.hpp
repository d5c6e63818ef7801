#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/app_group_store.hpp"
#include "platform/ios/user_defaults.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/channels/messenger_bridge.hpp"

namespace platform::host::testing {

inline constexpr const char* kWidgetsAppGroup = "group.quorvel.test";

// A loop on a test clock, a bridge between the app's and the host's ends, and
// an app-group store in a fresh directory removed with the test.
struct WidgetsHostFixture : ::testing::Test {
  std::filesystem::path directory = std::filesystem::temp_directory_path() / ("quorvel-host-" + tk::uuidV4());
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::shared_ptr<AppGroupStore> store = std::make_shared<AppGroupStore>(directory, kWidgetsAppGroup);
  // The extension's view of the same suite.
  ios::UserDefaults defaults = *ios::UserDefaults::suite(directory, kWidgetsAppGroup);

  ~WidgetsHostFixture() override { std::filesystem::remove_all(directory); }

  template <class T>
  tk::Future<T> settle(tk::Future<T> future) {
    loop.runUntilIdle();
    EXPECT_TRUE(future.isDone());
    return future;
  }

  // The code of the PlatformException the call failed with, or "" when it did not fail so.
  template <class T>
  std::string errorCode(tk::Future<T> future) {
    loop.runUntilIdle();
    try {
      future.get();
    } catch (const tk::PlatformException& e) {
      return e.code();
    } catch (...) {
      return "other";
    }
    return "";
  }
};

}  // namespace platform::host::testing
