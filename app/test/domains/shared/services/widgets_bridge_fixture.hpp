#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/app_group_store.hpp"
#include "platform/ios/user_defaults.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/messenger_bridge.hpp"

namespace quorvel::testing {

inline constexpr const char* kWidgetsAppGroup = "group.quorvel.test";

// The app's and the host's ends of one connection on a loop with a test
// clock, and the app-group store the host writes and the extension reads, in
// a fresh directory removed with the test.
struct WidgetsBridgeFixture : ::testing::Test {
  std::filesystem::path directory = std::filesystem::temp_directory_path() / ("quorvel-widgets-" + tk::uuidV4());
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  tk::MessengerBridge bridge;
  std::shared_ptr<platform::host::AppGroupStore> store =
      std::make_shared<platform::host::AppGroupStore>(directory, kWidgetsAppGroup);
  ios::UserDefaults defaults = *ios::UserDefaults::suite(directory, kWidgetsAppGroup);
  tk::Log::ScopedCapture log;

  ~WidgetsBridgeFixture() override { std::filesystem::remove_all(directory); }

  // The clock at a wall time of the zone in force.
  void setLocalNow(int year, int month, int day, int hour = 12, int minute = 0) {
    const auto local = tk::DateTime::local(year, month, day, hour, minute);
    clock.setWallTime(std::chrono::time_point_cast<tk::Clock::WallTime::duration>(local.instant()));
  }

  // The printed lines that start with `prefix`.
  [[nodiscard]] std::vector<std::string> linesStartingWith(std::string_view prefix) const {
    std::vector<std::string> found;
    for (auto& line : log.lines()) {
      if (line.starts_with(prefix)) found.push_back(line);
    }
    return found;
  }
};

}  // namespace quorvel::testing
