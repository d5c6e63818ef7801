/*
 * Drives scheduled notifications with a fake clock: the app's client schedules over the bridge,
 * the host keeps each request as a file and sets a timer, and the listener records what is
 * delivered. Advancing the clock fires the timers that fall due. One-shots vanish after delivery,
 * while repeats move to their next match on the wall clock of their time zone. Since the files are
 * the lasting state, a new host over the same directory takes up the pending requests again.
 */
#include "platform/host/local_notifications_host.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/plugins/channel_local_notifications.hpp"
#include "toolkit/testing/future_results.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/messenger_bridge.hpp"
#include "toolkit/channels/method_channel.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host::local_notifications_test {
namespace {

namespace fs = std::filesystem;
using plugins::ChannelLocalNotifications;
using plugins::LocalNotifications;
using Repeat = LocalNotifications::Repeat;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Starts with a running host. Tests schedule through app, move the clock and read deliveries,
// which keeps growing across restarts unless a test clears it.
struct LocalNotificationsHostTest : ::testing::Test {
  // Thursday 27 March 2025, 12:00 UTC (13:00 in Paris, still in winter time).
  tk::FakeClock clock{tk::DateTime::utc(2025, 3, 27, 12).instant()};
  tk::EventLoop loop{clock};
  const fs::path data = fs::temp_directory_path() / ("quorvel-local-notifications-" + tk::uuidV4());
  tk::MessengerBridge bridge;
  // Held by pointer so that a test can destroy it and start another over the same data.
  std::unique_ptr<LocalNotificationsHost> host;
  ChannelLocalNotifications app{bridge.app()};
  std::vector<LocalNotificationsHost::Delivery> deliveries;

  LocalNotificationsHostTest() { start(); }
  ~LocalNotificationsHostTest() override {
    // The host goes first, as it works on files in the directory about to be removed.
    host.reset();
    fs::remove_all(data);
  }

  // Also used to restart. Reset the old host before calling it: make_unique builds the new one
  // before the assignment releases the old, and two would share the bridge and the files.
  void start() {
    host = std::make_unique<LocalNotificationsHost>(bridge.host(), data);
    host->setListener([this](const LocalNotificationsHost::Delivery& delivery) { deliveries.push_back(delivery); });
  }

  template <class T>
  T settled(const tk::Future<T>& future) {
    return tk::testing::settle(loop, future);
  }
  // The host's error code for the call, or "" when it succeeded.
  std::string errorCodeOf(const tk::Future<void>& future) {
    // Runs the loop first, since get() needs an answer that is already there.
    loop.runUntilIdle();
    try {
      future.get();
    } catch (const tk::PlatformException& error) {
      return error.code();
    }
    return "";
  }

  // The date is an instant in UTC; the zone decides which wall-clock time a repeat keeps.
  void schedule(std::int32_t id, tk::DateTime date, std::optional<Repeat> repeat = std::nullopt,
                std::string zone = "Europe/Paris") {
    settled(app.zonedSchedule({.id = id,
                               .title = "title " + std::to_string(id),
                               .body = "body",
                               .date = date,
                               .timeZone = std::move(zone),
                               .repeat = repeat}));
  }
  std::vector<std::int32_t> pendingIds() {
    std::vector<std::int32_t> ids;
    for (const auto& request : settled(app.pendingNotificationRequests())) ids.push_back(request.id);
    return ids;
  }
  std::vector<std::string> deliveredAt() {
    std::vector<std::string> instants;
    for (const auto& delivery : deliveries) instants.push_back(delivery.at.toIso8601String());
    return instants;
  }
  // Turns a moment into the step the clock takes. The moment must not lie before the clock's
  // current time.
  void advanceTo(tk::DateTime moment) {
    clock.advance(std::chrono::duration_cast<std::chrono::nanoseconds>(moment.instant() - clock.now()));
  }
};

TEST_F(LocalNotificationsHostTest, AOneShotIsDeliveredOnceAtItsTimeThenForgotten) {
  // Captures the log from here on, so that the lines compared below are the delivery's alone.
  tk::Log::ScopedCapture log;
  schedule(4, tk::DateTime::utc(2025, 3, 27, 17));
  EXPECT_EQ(pendingIds(), std::vector<std::int32_t>{4});
  // The file is named after the id, so a later request with the same id overwrites it.
  EXPECT_TRUE(fs::exists(data / "local_notifications" / "pending" / "4.json"));

  // 12:00 plus five hours less a second is 16:59:59, one second before the notification is due.
  clock.advance(hours(5) - seconds(1));
  EXPECT_TRUE(deliveries.empty());
  clock.advance(seconds(1));
  ASSERT_EQ(deliveries.size(), 1U);
  EXPECT_EQ(deliveries[0].id, 4);
  EXPECT_EQ(deliveries[0].title, "title 4");
  EXPECT_EQ(deliveries[0].body, "body");
  EXPECT_EQ(deliveredAt(), std::vector<std::string>{"2025-03-27T17:00:00.000Z"});
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"[LocalNotifications] delivered 4 \"title 4\" at 2025-03-27T17:00:00.000Z"});

  // Three more days bring no second delivery, and the file is gone, so a restart could not bring
  // it back either.
  clock.advance(hours(72));
  EXPECT_EQ(deliveries.size(), 1U);
  EXPECT_TRUE(pendingIds().empty());
  EXPECT_FALSE(fs::exists(data / "local_notifications" / "pending" / "4.json"));
}

TEST_F(LocalNotificationsHostTest, AOneShotInThePastIsRefusedAndAnEqualIdReplacesTheFirst) {
  auto past = app.zonedSchedule(
      {.id = 6, .title = "late", .date = clock.nowUtc().subtract(seconds(1)), .timeZone = "Europe/Paris"});
  EXPECT_EQ(errorCodeOf(past), "invalid_argument");
  EXPECT_TRUE(pendingIds().empty());

  schedule(6, tk::DateTime::utc(2025, 3, 27, 14));
  settled(app.zonedSchedule(
      {.id = 6, .title = "second", .date = tk::DateTime::utc(2025, 3, 27, 15), .timeZone = "Europe/Paris"}));
  const auto pending = settled(app.pendingNotificationRequests());
  ASSERT_EQ(pending.size(), 1U);
  // The second request was sent without a body, and that comes back as nullopt and not as an empty
  // text.
  EXPECT_EQ(pending[0], (LocalNotifications::PendingRequest{.id = 6, .title = "second", .body = std::nullopt}));

  // Ends at 17:00, past both dates. Only the 15:00 delivery appears, so the timer of the replaced
  // request is gone too.
  clock.advance(hours(5));
  EXPECT_EQ(deliveredAt(), std::vector<std::string>{"2025-03-27T15:00:00.000Z"});
}

// Paris moves to summer time on Sunday 30 March 2025 at 02:00 (01:00 UTC).
TEST_F(LocalNotificationsHostTest, DailyRepeatsKeepTheWallClockOfTheirZoneAcrossDaylightSaving) {
  schedule(1, tk::DateTime::utc(2025, 3, 27, 19), Repeat::time);     // 20:00 in Paris
  schedule(2, tk::DateTime::utc(2025, 3, 28, 1, 30), Repeat::time);  // 02:30, skipped on the 30th
  advanceTo(tk::DateTime::utc(2025, 4, 1, 12));

  std::vector<std::string> daily, early;
  for (const auto& delivery : deliveries) {
    (delivery.id == 1 ? daily : early).push_back(delivery.at.toIso8601String());
  }
  // 20:00 in Paris is 19:00 UTC in winter time and 18:00 UTC from the 30th on: the wall clock
  // holds and the instant moves.
  EXPECT_EQ(daily, (std::vector<std::string>{"2025-03-27T19:00:00.000Z", "2025-03-28T19:00:00.000Z",
                                             "2025-03-29T19:00:00.000Z", "2025-03-30T18:00:00.000Z",
                                             "2025-03-31T18:00:00.000Z"}));
  // 02:30 does not exist on the 30th: delivered when the gap ends, at 03:30.
  EXPECT_EQ(early, (std::vector<std::string>{"2025-03-28T01:30:00.000Z", "2025-03-29T01:30:00.000Z",
                                             "2025-03-30T01:30:00.000Z", "2025-03-31T00:30:00.000Z",
                                             "2025-04-01T00:30:00.000Z"}));
  // At 12:00 UTC on 1 April the evening delivery is still to come, so it falls on that same day.
  EXPECT_EQ(host->nextDeliveries().at(1).toIso8601String(), "2025-04-01T18:00:00.000Z");
}

TEST_F(LocalNotificationsHostTest, WeeklyRepeatsComeBackOnTheSameWeekdayAndTime) {
  schedule(5, tk::DateTime::utc(2025, 3, 30, 9), Repeat::dayOfWeekAndTime);  // Sunday 11:00 in Paris
  // A daily repeat whose first date has passed starts at the next match.
  schedule(3, tk::DateTime::utc(2025, 3, 26, 11), Repeat::time);  // 12:00 in Paris, yesterday
  // Today's match, 11:00 UTC, passed an hour ago, so the first delivery is tomorrow's. A one-shot
  // with a past date would be refused instead.
  EXPECT_EQ(host->nextDeliveries().at(3).toIso8601String(), "2025-03-28T11:00:00.000Z");

  advanceTo(tk::DateTime::utc(2025, 4, 14));
  std::vector<std::string> weekly;
  for (const auto& delivery : deliveries) {
    // The daily repeat delivers over the same weeks and has to be left out.
    if (delivery.id == 5) weekly.push_back(delivery.at.toIso8601String());
  }
  EXPECT_EQ(weekly, (std::vector<std::string>{"2025-03-30T09:00:00.000Z", "2025-04-06T09:00:00.000Z",
                                              "2025-04-13T09:00:00.000Z"}));
}

TEST_F(LocalNotificationsHostTest, CancelledNotificationsAreNeverDelivered) {
  schedule(1, tk::DateTime::utc(2025, 3, 27, 13));
  schedule(2, tk::DateTime::utc(2025, 3, 27, 14), Repeat::time);
  schedule(3, tk::DateTime::utc(2025, 3, 27, 15));
  settled(app.cancel(2));
  // The call still succeeds, so the app need not know whether a notification was already
  // delivered.
  settled(app.cancel(42));  // nothing pending under that id: nothing to do
  EXPECT_EQ(pendingIds(), (std::vector<std::int32_t>{1, 3}));

  settled(app.cancelAll());
  EXPECT_TRUE(pendingIds().empty());
  // The directory itself stays; is_empty would throw if it were gone.
  EXPECT_TRUE(fs::is_empty(data / "local_notifications" / "pending"));
  // Runs past all three dates, so a timer left behind would show.
  clock.advance(hours(48));
  EXPECT_TRUE(deliveries.empty());
}

TEST_F(LocalNotificationsHostTest, PendingNotificationsOutliveARestartAndUnreadableOnesAreSetAside) {
  schedule(7, tk::DateTime::utc(2025, 3, 28, 19));
  schedule(1, tk::DateTime::utc(2025, 3, 27, 19), Repeat::time);
  // Moves to 20:00 UTC, an hour past the daily time. The one-shot for the next day is still
  // pending.
  clock.advance(hours(8));  // the daily one is delivered once
  ASSERT_EQ(deliveries.size(), 1U);

  // The old host must be gone before the damaged file is placed and a new one starts.
  host.reset();
  const auto pendingDir = data / "local_notifications" / "pending";
  // JSON that breaks off after a key, as an interrupted write might leave it. The temporary stream
  // closes the file at the end of the statement, before start() reads the directory.
  std::ofstream(pendingDir / "12.json") << "{\"id\": 12, \"title\":";
  // Begins after the first delivery, so its log line is not counted with the one from the restart.
  tk::Log::ScopedCapture log;
  start();
  ASSERT_EQ(log.lines().size(), 1U);
  EXPECT_NE(log.lines()[0].find("[LocalNotifications] unreadable pending notification"), std::string::npos);
  // Renamed and not deleted: the content remains for a look, and the new name keeps it out of the
  // pending requests.
  EXPECT_TRUE(fs::exists(pendingDir / "12.json.corrupt"));
  // The readable requests come back despite the damaged one beside them.
  EXPECT_EQ(pendingIds(), (std::vector<std::int32_t>{1, 7}));

  deliveries.clear();
  advanceTo(tk::DateTime::utc(2025, 3, 29));
  // The one-shot and the repeat's second round fall on the same instant, so the two texts are
  // equal. The delivery made before the restart is not repeated.
  EXPECT_EQ(deliveredAt(), (std::vector<std::string>{"2025-03-28T19:00:00.000Z", "2025-03-28T19:00:00.000Z"}));
  EXPECT_EQ(pendingIds(), std::vector<std::int32_t>{1});
}

TEST_F(LocalNotificationsHostTest, MalformedCallsAreRefused) {
  tk::MethodChannel raw(LocalNotificationsHost::kChannelName, bridge.app());
  // A request that is accepted as it stands. The cases below change one field of it at a time, so
  // a refusal can be traced to that field.
  const tk::EncodableMap valid{{"id", 1},
                               {"title", "t"},
                               {"body", nullptr},
                               {"scheduledDate", "2025-03-28T10:00:00"},
                               {"timeZone", "Europe/Paris"},
                               {"matchDateTimeComponents", nullptr}};
  // Works on a copy, so no case carries over the change of another.
  auto with = [&](const char* key, tk::EncodableValue value) {
    auto arguments = valid;
    arguments.insertOrAssign(key, std::move(value));
    return tk::EncodableValue(arguments);
  };
  struct Case {
    const char* what;
    tk::EncodableValue arguments;
  };
  // The date has to be a wall time with its time of day and without an offset: the trailing Z is
  // refused because the zone comes in its own field.
  const std::vector<Case> cases{
      {"no map", tk::EncodableValue("1")},
      {"id beyond 32 bits", with("id", tk::EncodableValue::int64(1LL << 40))},
      {"id not a number", with("id", "1")},
      {"unknown zone", with("timeZone", "Mars/Olympus")},
      {"date not a wall time", with("scheduledDate", "2025-03-28T10:00:00Z")},
      {"date cut short", with("scheduledDate", "2025-03-28")},
      {"unknown repeat", with("matchDateTimeComponents", "monthly")},
      {"title not a text", with("title", 3)},
  };
  for (const auto& [what, arguments] : cases) {
    auto call = raw.invokeMethod("zonedSchedule", arguments);
    loop.runUntilIdle();
    try {
      call.get();
      // Reached only if get() did not throw. It marks the test as failed and lets the remaining
      // cases run.
      ADD_FAILURE() << what << " was accepted";
    } catch (const tk::PlatformException& error) {
      EXPECT_EQ(error.code(), "invalid_argument") << what;
    }
  }
  EXPECT_TRUE(pendingIds().empty());

  // The unchanged request goes through, which shows that the cases failed for the field they
  // altered.
  auto accepted = raw.invokeMethod("zonedSchedule", valid);
  loop.runUntilIdle();
  EXPECT_TRUE(accepted.get().isNull());
  EXPECT_EQ(pendingIds(), std::vector<std::int32_t>{1});
}

TEST_F(LocalNotificationsHostTest, InitializeKeepsThePresentationSettings) {
  // Empty settings leave every choice to the defaults; the file below shows which two of them are
  // written out.
  EXPECT_TRUE(settled(app.initialize({})));
  std::ifstream in(data / "local_notifications" / "settings.json");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The text is searched as it stands, so the space after the colon is part of the check.
  EXPECT_NE(text.find("\"requestAlertPermission\": false"), std::string::npos) << text;
  EXPECT_NE(text.find("\"presentBanner\": true"), std::string::npos) << text;
}

}  // namespace
}  // namespace platform::host::local_notifications_test
