#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/timer.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/method_call.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace platform::host {

// The device's side of "quorvel/local_notifications" (the calls are listed
// with platform::plugins::ChannelLocalNotifications). Each pending
// notification is a file `local_notifications/pending/<id>.json` of the data
// directory, so pending ones outlive a restart of the host. The first delivery
// is the scheduled wall-clock time of the request's zone; repeats follow that
// zone's wall clock (a time skipped by a daylight-saving gap is delivered when
// the gap ends, a repeated one at its first occurrence). A one-shot date in the
// past is refused. Due notifications are delivered by a timer on the loop's
// clock: a console line, then the listener.
//
// Lives on the loop it was made on; stops serving the channel when destroyed.
class LocalNotificationsHost {
 public:
  static constexpr const char* kChannelName = "quorvel/local_notifications";

  struct Delivery {
    std::int32_t id = 0;
    std::optional<std::string> title;
    std::optional<std::string> body;
    tk::DateTime at = tk::DateTime::utc(1970);
  };
  // Must not destroy the host.
  using Listener = std::function<void(const Delivery&)>;

  LocalNotificationsHost(std::shared_ptr<tk::BinaryMessenger> messenger, std::filesystem::path dataDirectory);
  ~LocalNotificationsHost();
  LocalNotificationsHost(const LocalNotificationsHost&) = delete;
  LocalNotificationsHost& operator=(const LocalNotificationsHost&) = delete;

  void setListener(Listener listener) { _listener = std::move(listener); }

  // The next delivery of each pending notification, by id.
  [[nodiscard]] std::map<std::int32_t, tk::DateTime> nextDeliveries() const;

 private:
  using Millis = std::chrono::milliseconds;

  struct Pending {
    std::int32_t id = 0;
    std::optional<std::string> title;
    std::optional<std::string> body;
    std::string timeZone;
    date::local_time<Millis> wallTime;
    std::optional<std::string> repeat;  // "time" or "dayOfWeekAndTime"
    date::sys_time<Millis> next;
  };

  tk::EncodableValue _handle(const tk::MethodCall& call);
  tk::EncodableValue _initialize(const tk::EncodableValue& arguments);
  tk::EncodableValue _schedule(const tk::EncodableValue& arguments);
  tk::EncodableValue _cancel(const tk::EncodableValue& arguments);
  tk::EncodableValue _cancelAll();
  tk::EncodableValue _pendingRequests() const;

  void _load();
  // Throws PlatformException when the file cannot be written.
  void _save(const Pending& pending) const;
  // Drops the notification; false when its file is still there.
  bool _erase(std::int32_t id);
  void _arm();
  void _deliverDue();
  [[nodiscard]] date::sys_time<Millis> _now() const;
  [[nodiscard]] std::filesystem::path _pendingFile(std::int32_t id) const;

  tk::EventLoop* _loop;
  tk::MethodChannel _channel;
  std::filesystem::path _directory;
  std::map<std::int32_t, Pending> _pending;
  Listener _listener;
  tk::Timer _timer;
};

}  // namespace platform::host
