#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"
#include "platform/host/local_notifications_host.hpp"
#include "platform/plugins/channel_local_notifications.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/channels/messenger_bridge.hpp"

namespace quorvel::testing {

// The app's manager over the real host end of the local notifications, across
// an in-process bridge, on a fake clock that starts at `start`. The host keeps
// its files in a directory of its own, removed with the fixture.
class LocalNotifsFixture {
 public:
  using Delivery = platform::host::LocalNotificationsHost::Delivery;

  explicit LocalNotifsFixture(tk::DateTime start) : clock(start.instant()) {
    loop.setUncaughtErrorHandler([this](std::exception_ptr error) { uncaught.push_back(error); });
    host->setListener([this](const Delivery& delivery) { deliveries.push_back(delivery); });
  }
  ~LocalNotifsFixture() {
    host.reset();
    std::filesystem::remove_all(data);
  }
  LocalNotifsFixture(const LocalNotifsFixture&) = delete;
  LocalNotifsFixture& operator=(const LocalNotifsFixture&) = delete;

  // Lets every message cross and every answer come back.
  void settle() { loop.runUntilIdle(); }

  template <class T>
  T settled(const tk::Future<T>& future) {
    settle();
    EXPECT_TRUE(future.isDone());
    return future.get();
  }
  void settled(const tk::Future<void>& future) {
    settle();
    EXPECT_TRUE(future.isDone());
    future.get();
  }

  void advanceTo(const tk::DateTime& moment) {
    clock.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(moment.instant() - clock.now()));
  }

  // The ids pending on the device, in order.
  std::vector<std::int32_t> pendingIds() {
    std::vector<std::int32_t> ids;
    for (const auto& request : settled(notifications->pendingNotificationRequests())) ids.push_back(request.id);
    return ids;
  }
  // The next delivery of each pending id, as a UTC ISO text.
  std::map<std::int32_t, std::string> nextDeliveries() {
    settle();
    std::map<std::int32_t, std::string> next;
    for (const auto& [id, at] : host->nextDeliveries()) next.emplace(id, at.toIso8601String());
    return next;
  }
  // The moments `id` was delivered, as UTC ISO texts.
  std::vector<std::string> deliveredAt(std::int32_t id) const {
    std::vector<std::string> moments;
    for (const auto& delivery : deliveries) {
      if (delivery.id == id) moments.push_back(delivery.at.toIso8601String());
    }
    return moments;
  }

  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  const std::filesystem::path data = std::filesystem::temp_directory_path() / ("quorvel-local-notifs-" + tk::uuidV4());
  tk::MessengerBridge bridge;
  std::unique_ptr<platform::host::LocalNotificationsHost> host =
      std::make_unique<platform::host::LocalNotificationsHost>(bridge.host(), data);
  std::shared_ptr<platform::plugins::ChannelLocalNotifications> notifications =
      std::make_shared<platform::plugins::ChannelLocalNotifications>(bridge.app());
  std::shared_ptr<LocalNotifsManager> manager = std::make_shared<LocalNotifsManager>(notifications);
  std::vector<Delivery> deliveries;
  std::vector<std::exception_ptr> uncaught;
};

}  // namespace quorvel::testing
