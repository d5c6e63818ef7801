/*
 * Schedules, cancels and lists notifications by messages to the host. The public methods build the
 * arguments and pass them, with a copy of the channel, to coroutines that wait for the answer and
 * check its shape. Scheduling does its work before the message: it looks up the zone and writes
 * the instant as local time there, since the host receives a wall-clock text and a zone name
 * instead of an instant. Answers that do not fit become a std::runtime_error which quotes them.
 */
#include "platform/plugins/channel_local_notifications.hpp"

#include <date/date.h>
#include <date/tz.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

#include "toolkit/base/local_zone.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace platform::plugins {

namespace {

std::runtime_error malformedNotificationsAnswer(const char* method, const tk::EncodableValue& answer,
                                                const std::string& why) {
  return std::runtime_error(std::string("local notifications answered ") + method + " with " + answer.debugString() +
                            ": " + why);
}

// An absent text is sent as null, which keeps it apart from an empty one.
tk::EncodableValue encodableOrNull(const std::optional<std::string>& text) {
  return text ? tk::EncodableValue(*text) : tk::EncodableValue();
}

const char* repeatName(LocalNotifications::Repeat repeat) {
  switch (repeat) {
    case LocalNotifications::Repeat::time:
      return "time";
    case LocalNotifications::Repeat::dayOfWeekAndTime:
      return "dayOfWeekAndTime";
  }
  // Reached only by a value outside the two cases above, which is then sent as "time".
  return "time";
}

// The request's instant as wall-clock time in its zone, to the millisecond.
std::string wallTimeIn(const date::time_zone* zone, const tk::DateTime& date) {
  // Rounding down to milliseconds also fixes the format: %T prints as many decimals as the time's
  // precision has, here three. For example, 10:00:00.1239 UTC in a zone two hours ahead ends in
  // "T12:00:00.123". The text carries no offset, so it has a meaning only together with the zone
  // name sent beside it.
  const auto instant = date::floor<std::chrono::milliseconds>(date.instant());
  return date::format("%FT%T", date::make_zoned(zone, instant).get_local_time());
}

// A missing key and a null both give no text; a value of another type fails the whole answer,
// which is passed along only to be quoted in the error.
std::optional<std::string> pendingTextField(const tk::EncodableMap& map, const char* key,
                                            const tk::EncodableValue& answer) {
  const auto* value = map.find(key);
  if (value == nullptr || value->isNull()) return std::nullopt;
  auto text = value->asString();
  if (!text)
    throw malformedNotificationsAnswer("pendingNotificationRequests", answer, std::string(key) + " is not a text");
  return text;
}

std::vector<LocalNotifications::PendingRequest> pendingRequestsOf(const tk::EncodableValue& answer) {
  // A null answer counts as no pending requests.
  if (answer.isNull()) return {};
  const auto* list = answer.getIf<tk::EncodableList>();
  if (list == nullptr) throw malformedNotificationsAnswer("pendingNotificationRequests", answer, "not a list");
  std::vector<LocalNotifications::PendingRequest> requests;
  requests.reserve(list->size());
  // One bad entry fails the call; the entries read before it are not returned.
  for (const auto& entry : *list) {
    const auto* map = entry.getIf<tk::EncodableMap>();
    if (map == nullptr)
      throw malformedNotificationsAnswer("pendingNotificationRequests", answer, "an entry is not a map");
    const auto* id = map->find("id");
    const auto number = id != nullptr ? id->asInt() : std::nullopt;
    // The check must come before the cast below, which would otherwise turn a larger number into a
    // different id: 2147483648 is one past the largest std::int32_t and is refused.
    if (!number || !std::in_range<std::int32_t>(*number)) {
      throw malformedNotificationsAnswer("pendingNotificationRequests", answer, "an entry has no 32-bit id");
    }
    requests.push_back({.id = static_cast<std::int32_t>(*number),
                        .title = pendingTextField(*map, "title", answer),
                        .body = pendingTextField(*map, "body", answer)});
  }
  return requests;
}

tk::Future<bool> initializeOver(tk::MethodChannel channel, tk::EncodableMap arguments) {
  auto answer = co_await channel.invokeMethod("initialize", std::move(arguments));
  // Null reads as not granted, while a non-null answer of another type is an error.
  if (answer.isNull()) co_return false;
  const auto* granted = answer.getIf<bool>();
  if (granted == nullptr) throw malformedNotificationsAnswer("initialize", answer, "not a boolean");
  co_return *granted;
}

tk::Future<void> callOver(tk::MethodChannel channel, std::string method, tk::EncodableValue arguments) {
  co_await channel.invokeMethod(std::move(method), std::move(arguments));
}

tk::Future<std::vector<LocalNotifications::PendingRequest>> pendingOver(tk::MethodChannel channel) {
  auto answer = co_await channel.invokeMethod("pendingNotificationRequests");
  co_return pendingRequestsOf(answer);
}

}  // namespace

tk::Future<bool> ChannelLocalNotifications::initialize(Settings settings) {
  return initializeOver(_channel, tk::EncodableMap{
                                      {"requestAlertPermission", settings.requestAlertPermission},
                                      {"requestSoundPermission", settings.requestSoundPermission},
                                      {"requestBadgePermission", settings.requestBadgePermission},
                                      {"presentAlert", settings.presentAlert},
                                      {"presentSound", settings.presentSound},
                                      {"presentBadge", settings.presentBadge},
                                      {"presentBanner", settings.presentBanner},
                                      {"presentList", settings.presentList},
                                  });
}

// The zone is resolved first, because both the local time and the name sent depend on it.
tk::Future<void> ChannelLocalNotifications::zonedSchedule(Request request) {
  const auto* zone = tk::findZone(request.timeZone);
  if (zone == nullptr) {
    // The failure travels in the returned future, so a caller meets it in the same place as the
    // host's errors.
    return tk::Future<void>::error(std::invalid_argument("unknown time zone \"" + request.timeZone + "\""));
  }
  // The zone name comes from the zone found, not from the request's text, so it names the very
  // zone the local time was computed in. Without a repeat, "matchDateTimeComponents" is null.
  tk::EncodableMap arguments{
      {"id", request.id},
      {"title", encodableOrNull(request.title)},
      {"body", encodableOrNull(request.body)},
      {"scheduledDate", wallTimeIn(zone, request.date)},
      {"timeZone", zone->name()},
      {"matchDateTimeComponents",
       request.repeat ? tk::EncodableValue(repeatName(*request.repeat)) : tk::EncodableValue()},
  };
  return callOver(_channel, "zonedSchedule", std::move(arguments));
}

tk::Future<void> ChannelLocalNotifications::cancel(std::int32_t id) {
  return callOver(_channel, "cancel", tk::EncodableMap{{"id", id}});
}

tk::Future<void> ChannelLocalNotifications::cancelAll() { return callOver(_channel, "cancelAll", {}); }

tk::Future<std::vector<LocalNotifications::PendingRequest>> ChannelLocalNotifications::pendingNotificationRequests() {
  return pendingOver(_channel);
}

}  // namespace platform::plugins
