/*
 * Accepts scheduling calls over a method channel, keeps each pending notification in memory and in
 * a file, and delivers it when its instant comes. Start-up reads the files into _pending before
 * the channel is served. From then on _pending is the working state, and the files are read again
 * only at the next start. A single timer serves every entry: _arm sets it for the earliest `next`,
 * and _deliverDue hands out what is due, moves repeats on and arms again. Any change to _pending
 * must therefore be followed by _arm.
 */
#include "platform/host/local_notifications_host.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

#include "toolkit/base/atomic_file.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/local_zone.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/channels/encodable_value.hpp"
#include "toolkit/channels/missing_plugin_exception.hpp"
#include "toolkit/channels/platform_exception.hpp"

namespace platform::host {

namespace fs = std::filesystem;
using NotificationMillis = std::chrono::milliseconds;
using PendingJson = nlohmann::ordered_json;

namespace {

constexpr const char* kNotificationsLogPrefix = "[LocalNotifications]";
// These texts come from the caller as matchDateTimeComponents and are also written into the
// pending files, so changing one changes how kept files are read.
constexpr const char* kRepeatDaily = "time";
constexpr const char* kRepeatWeekly = "dayOfWeekAndTime";

tk::PlatformException invalidNotificationArgument(const std::string& message) {
  return tk::PlatformException("invalid_argument", message);
}

// The reference points into `arguments`, so it must not outlive them.
const tk::EncodableMap& notificationArguments(const tk::EncodableValue& arguments) {
  const auto* map = arguments.getIf<tk::EncodableMap>();
  if (map == nullptr) throw invalidNotificationArgument("the arguments are not a map");
  return *map;
}

// An id outside 32 bits is refused rather than cut down: 2147483648 would otherwise wrap round to
// another notification's id. A missing id fails the same way.
std::int32_t notificationId(const tk::EncodableMap& map) {
  const auto* value = map.find("id");
  const auto id = value != nullptr ? value->asInt() : std::nullopt;
  if (!id || !std::in_range<std::int32_t>(*id)) throw invalidNotificationArgument("id must be a 32-bit integer");
  return static_cast<std::int32_t>(*id);
}

// A missing key and an explicit null both mean "no text"; a value of another type is an error, not
// an absent one.
std::optional<std::string> textArgument(const tk::EncodableMap& map, const char* key) {
  const auto* value = map.find(key);
  if (value == nullptr || value->isNull()) return std::nullopt;
  auto text = value->asString();
  if (!text) throw invalidNotificationArgument(std::string(key) + " must be a text");
  return text;
}

// Lenient, unlike textArgument: a missing key or a value that is not a bool reads as false.
bool flagArgument(const tk::EncodableMap& map, const char* key) {
  const auto* value = map.find(key);
  const auto* flag = value != nullptr ? value->getIf<bool>() : nullptr;
  return flag != nullptr && *flag;
}

// Takes a wall-clock text without an offset; the zone travels apart from it. Fractions of a second
// down to the millisecond are read too, so what formatZoneWallTime writes can be read back.
std::optional<date::local_time<NotificationMillis>> parseZoneWallTime(const std::string& text) {
  std::istringstream in(text);
  date::local_time<NotificationMillis> wallTime;
  in >> date::parse("%FT%T", wallTime);
  // The whole text must be used up, so "2030-01-05T09:00:00Z" is refused for its trailing Z.
  // fail() is asked first, because peek() on a stream already at its end can set the fail bit
  // itself.
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return wallTime;
}

std::string formatZoneWallTime(date::local_time<NotificationMillis> wallTime) {
  return date::format("%FT%T", wallTime);
}

// The instant a wall-clock time stands for in the zone: a time skipped by a
// gap moves forward by the gap, a repeated one takes its first occurrence
// (the offset in force before the change gives both).
date::sys_time<NotificationMillis> instantOfWallTime(const date::time_zone* zone,
                                                     date::local_time<NotificationMillis> wallTime) {
  // For a unique time `first` holds the offset in force; for a skipped or repeated one, the offset
  // before the change. With +1 h before a gap and +2 h after it, a skipped 02:30 becomes 01:30
  // UTC, which the clock shows as 03:30. With +2 h before the clock goes back, a repeated 02:30
  // becomes 00:30 UTC, its first occurrence.
  const auto info = zone->get_info(date::floor<std::chrono::seconds>(wallTime));
  return date::sys_time<NotificationMillis>{(wallTime - info.first.offset).time_since_epoch()};
}

// The first wall-clock match of the repeat at or after `from`.
date::sys_time<NotificationMillis> nextRepeatDelivery(const date::time_zone* zone,
                                                      date::local_time<NotificationMillis> wallTime,
                                                      const std::string& repeat,
                                                      date::sys_time<NotificationMillis> from) {
  // The day and the time of day are parted so that the time can be put on other days. Each
  // candidate is then converted with its own day's offset, which keeps 09:00 at 09:00 across a
  // clock change; adding 24 hours to an instant would not.
  const auto timeOfDay = wallTime - date::floor<date::days>(wallTime);
  const date::weekday weekday{date::floor<date::days>(wallTime)};
  // The day before `from`'s local day too: an early wall time pushed past
  // midnight by a gap may still fall on it.
  auto day = date::floor<date::days>(date::make_zoned(zone, from).get_local_time()) - date::days{1};
  // Starting one day early, a weekly match that already lies in the past is followed by another
  // seven days later, at most eight steps from the start, so 16 steps are enough.
  for (int step = 0; step < 16; ++step, day += date::days{1}) {
    if (repeat == kRepeatWeekly && date::weekday{day} != weekday) continue;
    const auto candidate = instantOfWallTime(zone, day + timeOfDay);
    // A match exactly at `from` counts; a caller that wants the one after a delivery must pass a
    // later instant.
    if (candidate >= from) return candidate;
  }
  return from;  // not reached: every week holds a match
}

// A value that is present but not a text throws, which makes _load set the file aside.
std::optional<std::string> jsonText(const PendingJson& json, const char* key) {
  const auto found = json.find(key);
  if (found == json.end() || found->is_null()) return std::nullopt;
  return found->get<std::string>();
}

// An absent text is written as null, which jsonText reads back as absent.
PendingJson jsonOrNull(const std::optional<std::string>& text) {
  return text ? PendingJson(*text) : PendingJson(nullptr);
}

// A file that cannot be opened gives an empty text; that is no valid JSON, so _load treats it like
// a damaged file.
std::string readPendingFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

LocalNotificationsHost::LocalNotificationsHost(std::shared_ptr<tk::BinaryMessenger> messenger,
                                               std::filesystem::path dataDirectory)
    : _loop(&tk::EventLoop::current()),
      _channel(kChannelName, std::move(messenger)),
      _directory(std::move(dataDirectory) / "local_notifications") {
  // The order matters: the timer needs the loaded entries, and a call must not arrive before the
  // kept notifications are in _pending. Entries that fell due while no host was running get a zero
  // delay from _arm.
  _load();
  _arm();
  _channel.setMethodCallHandler([this](const tk::MethodCall& call) { return _handle(call); });
}

// The handler holds a bare `this`, so it must be gone before the members are.
LocalNotificationsHost::~LocalNotificationsHost() { _channel.setMethodCallHandler(nullptr); }

std::map<std::int32_t, tk::DateTime> LocalNotificationsHost::nextDeliveries() const {
  std::map<std::int32_t, tk::DateTime> deliveries;
  for (const auto& [id, pending] : _pending) deliveries.emplace(id, tk::DateTime::fromInstant(pending.next, true));
  return deliveries;
}

tk::EncodableValue LocalNotificationsHost::_handle(const tk::MethodCall& call) {
  if (call.method == "initialize") return _initialize(call.arguments);
  if (call.method == "zonedSchedule") return _schedule(call.arguments);
  if (call.method == "cancel") return _cancel(call.arguments);
  if (call.method == "cancelAll") return _cancelAll();
  if (call.method == "pendingNotificationRequests") return _pendingRequests();
  throw tk::MissingPluginException();
}

// All eight flags are written each time, an absent one as false. The answer is true whatever the
// flags say; only a failed write is an error.
tk::EncodableValue LocalNotificationsHost::_initialize(const tk::EncodableValue& arguments) {
  const auto& map = notificationArguments(arguments);
  PendingJson settings = PendingJson::object();
  for (const char* key : {"requestAlertPermission", "requestSoundPermission", "requestBadgePermission", "presentAlert",
                          "presentSound", "presentBadge", "presentBanner", "presentList"}) {
    settings[key] = flagArgument(map, key);
  }
  if (auto error = tk::writeFileAtomically(_directory / "settings.json", settings.dump(2) + "\n"); !error.empty()) {
    throw tk::PlatformException("io_error", error);
  }
  return true;
}

// Everything is checked before anything is stored, so a refused request leaves an earlier
// notification with the same id as it was.
tk::EncodableValue LocalNotificationsHost::_schedule(const tk::EncodableValue& arguments) {
  const auto& map = notificationArguments(arguments);
  Pending pending;
  pending.id = notificationId(map);
  pending.title = textArgument(map, "title");
  pending.body = textArgument(map, "body");

  const auto zoneName = textArgument(map, "timeZone");
  const auto* zone = zoneName ? tk::findZone(*zoneName) : nullptr;
  if (zone == nullptr) throw invalidNotificationArgument("unknown time zone " + zoneName.value_or("(none)"));
  // The zone's own name is kept, not the caller's text.
  pending.timeZone = zone->name();

  const auto wallText = textArgument(map, "scheduledDate");
  const auto wallTime = wallText ? parseZoneWallTime(*wallText) : std::nullopt;
  if (!wallTime) throw invalidNotificationArgument("scheduledDate must be a wall-clock time YYYY-MM-DDTHH:MM:SS");
  pending.wallTime = *wallTime;

  pending.repeat = textArgument(map, "matchDateTimeComponents");
  if (pending.repeat && *pending.repeat != kRepeatDaily && *pending.repeat != kRepeatWeekly) {
    throw invalidNotificationArgument("unknown matchDateTimeComponents " + *pending.repeat);
  }

  const auto now = _now();
  pending.next = instantOfWallTime(zone, pending.wallTime);
  // A time equal to now is accepted and is due at once. A repeat whose first time has passed moves
  // to its next match: a daily 09:00 scheduled at 10:00 the same day first comes at 09:00 the day
  // after.
  if (pending.next < now) {
    if (!pending.repeat)
      throw invalidNotificationArgument("the date " + *wallText + " " + pending.timeZone + " is in the past");
    pending.next = nextRepeatDelivery(zone, pending.wallTime, *pending.repeat, now);
  }

  // The file goes first: if writing throws, _pending and the timer still match the old file. An
  // entry with the same id is replaced in both places.
  _save(pending);
  _pending.insert_or_assign(pending.id, std::move(pending));
  _arm();
  return {};
}

tk::EncodableValue LocalNotificationsHost::_cancel(const tk::EncodableValue& arguments) {
  const auto id = notificationId(notificationArguments(arguments));
  const bool erased = _erase(id);
  // Armed before the error is thrown, since the entry has left _pending even when its file stayed.
  // Cancelling an unknown id succeeds.
  _arm();
  if (!erased) throw tk::PlatformException("io_error", "notification " + std::to_string(id) + " could not be removed");
  return {};
}

tk::EncodableValue LocalNotificationsHost::_cancelAll() {
  // The ids are copied first because _erase removes entries from the map being walked.
  std::vector<std::int32_t> ids;
  for (const auto& entry : _pending) ids.push_back(entry.first);
  bool erased = true;
  // _erase stands on the left of && so that it still runs for the remaining ids after one has
  // failed.
  for (auto id : ids) erased = _erase(id) && erased;
  _arm();
  if (!erased) throw tk::PlatformException("io_error", "some notifications could not be removed");
  return {};
}

tk::EncodableValue LocalNotificationsHost::_pendingRequests() const {
  tk::EncodableList list;
  for (const auto& [id, pending] : _pending) {
    list.emplace_back(tk::EncodableMap{
        {"id", id},
        {"title", pending.title ? tk::EncodableValue(*pending.title) : tk::EncodableValue()},
        {"body", pending.body ? tk::EncodableValue(*pending.body) : tk::EncodableValue()},
    });
  }
  return list;
}

void LocalNotificationsHost::_load() {
  std::error_code ec;
  const auto directory = _directory / "pending";
  if (!fs::is_directory(directory, ec)) return;
  for (const auto& entry : fs::directory_iterator(directory, ec)) {
    // This also passes over files set aside earlier, whose extension is ".corrupt".
    if (entry.path().extension() != ".json") continue;
    try {
      const auto json = PendingJson::parse(readPendingFile(entry.path()));
      Pending pending;
      pending.id = json.at("id").get<std::int32_t>();
      pending.title = jsonText(json, "title");
      pending.body = jsonText(json, "body");
      pending.timeZone = json.at("timeZone").get<std::string>();
      pending.repeat = jsonText(json, "matchDateTimeComponents");
      const auto wallTime = parseZoneWallTime(json.at("scheduledDate").get<std::string>());
      const auto next = tk::DateTime::parse(json.at("next").get<std::string>());
      // Missing keys and wrong types throw from the JSON library; this brings the remaining bad
      // values to the same handler. A zone that is no longer known must stop here, because
      // _deliverDue uses the zone without checking it.
      if (tk::findZone(pending.timeZone) == nullptr || !wallTime || !next) throw std::runtime_error("bad fields");
      pending.wallTime = *wallTime;
      // The kept instant is taken as it is, even when it has passed, so a delivery missed while
      // the host was down is made up after the start.
      pending.next = date::floor<NotificationMillis>(next->instant());
      _pending.insert_or_assign(pending.id, std::move(pending));
    } catch (const std::exception& error) {
      // Kept aside for a look, not read again at every start.
      auto aside = entry.path();
      // Appending turns 7.json into 7.json.corrupt, whose extension no longer matches the test
      // above.
      aside += ".corrupt";
      fs::rename(entry.path(), aside, ec);
      tk::Log::console("{} unreadable pending notification {}: {}", kNotificationsLogPrefix, entry.path().string(),
                       error.what());
    }
  }
}

// scheduledDate stays the wall time first asked for, while `next` moves on with each repeat; both
// are needed to resume.
void LocalNotificationsHost::_save(const Pending& pending) const {
  PendingJson json{
      {"id", pending.id},
      {"title", jsonOrNull(pending.title)},
      {"body", jsonOrNull(pending.body)},
      {"timeZone", pending.timeZone},
      {"scheduledDate", formatZoneWallTime(pending.wallTime)},
      {"matchDateTimeComponents", jsonOrNull(pending.repeat)},
      {"next", tk::DateTime::fromInstant(pending.next, true).toIso8601String()},
  };
  if (auto error = tk::writeFileAtomically(_pendingFile(pending.id), json.dump(2) + "\n"); !error.empty()) {
    throw tk::PlatformException("io_error", error);
  }
}

bool LocalNotificationsHost::_erase(std::int32_t id) {
  // Gone from the schedule either way; a file left behind comes back only at
  // the next start, and the caller hears of it.
  _pending.erase(id);
  std::error_code ec;
  // A file that is already missing sets no error and counts as removed.
  fs::remove(_pendingFile(id), ec);
  if (ec) {
    tk::Log::console("{} cannot remove notification {}: {}", kNotificationsLogPrefix, id, ec.message());
    return false;
  }
  return true;
}

// Replaces the timer with one for the earliest delivery, or leaves none when nothing is pending.
void LocalNotificationsHost::_arm() {
  _timer.cancel();
  if (_pending.empty()) return;
  const auto next = std::min_element(_pending.begin(), _pending.end(), [](const auto& a, const auto& b) {
                      return a.second.next < b.second.next;
                    })->second.next;
  // An overdue entry would give a negative delay: 5 seconds late becomes 0, and it is delivered as
  // soon as the timer can fire.
  const auto delay = std::max(tk::Clock::Monotonic{0}, std::chrono::duration_cast<tk::Clock::Monotonic>(next - _now()));
  _timer = tk::Timer::once(delay, [this] { _deliverDue(); });
}

void LocalNotificationsHost::_deliverDue() {
  const auto now = _now();
  // The due ids are collected before any delivery, because _erase and calls made by the listener
  // can change _pending during the loop.
  std::vector<std::pair<date::sys_time<NotificationMillis>, std::int32_t>> due;
  for (const auto& [id, pending] : _pending) {
    if (pending.next <= now) due.emplace_back(pending.next, id);
  }
  // Earliest first, and by id at the same instant: 09:00 id 7, 09:00 id 3 and 08:59 id 9 go out as
  // 9, 3, 7.
  std::sort(due.begin(), due.end());

  for (const auto& [at, id] : due) {
    auto found = _pending.find(id);
    // The listener may have cancelled this one during an earlier delivery.
    if (found == _pending.end()) continue;
    // Copied out before _erase, which destroys the entry that `found` points to.
    const Delivery delivery{
        .id = id, .title = found->second.title, .body = found->second.body, .at = tk::DateTime::fromInstant(now, true)};
    if (found->second.repeat) {
      auto& pending = found->second;
      // The search starts after now, so a daily notification missed for three days is delivered
      // once, not three times. The extra millisecond matters when the timer fires exactly on time:
      // nextRepeatDelivery accepts `from` itself and would return the same instant again.
      pending.next = nextRepeatDelivery(tk::findZone(pending.timeZone), pending.wallTime, *pending.repeat,
                                        std::max(at, now) + NotificationMillis{1});
      try {
        _save(pending);
      } catch (const std::exception& error) {
        // The new `next` still holds in memory. The file keeps the old one, so after a restart
        // that delivery would count as due again.
        tk::Log::console("{} cannot keep notification {}: {}", kNotificationsLogPrefix, id, error.what());
      }
    } else {
      _erase(id);
    }
    tk::Log::console("{} delivered {} \"{}\" at {}", kNotificationsLogPrefix, id, delivery.title.value_or(""),
                     delivery.at.toIso8601String());
    // Called last, when the entry has already moved on or gone, so a listener that asks for
    // nextDeliveries sees the state after this delivery.
    if (_listener) _listener(delivery);
  }
  _arm();
}

// Cut to whole milliseconds, the unit of `next`, so that the two compare exactly.
date::sys_time<NotificationMillis> LocalNotificationsHost::_now() const {
  return date::floor<NotificationMillis>(_loop->clock().now());
}

fs::path LocalNotificationsHost::_pendingFile(std::int32_t id) const {
  return _directory / "pending" / (std::to_string(id) + ".json");
}

}  // namespace platform::host
