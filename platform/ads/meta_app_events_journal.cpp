/*
 * Maps each call to at most one journal line and answers with a completed future. A failed write
 * does not reach the caller, since the journal only prints it.
 */
#include "platform/ads/meta_app_events_journal.hpp"

#include "toolkit/base/json.hpp"

namespace platform::ads {

MetaAppEventsJournal::MetaAppEventsJournal(std::filesystem::path dataDirectory)
    : _journal(std::move(dataDirectory), "meta_app_events", "Meta") {}

tk::Future<void> MetaAppEventsJournal::setAutoLogAppEventsEnabled(bool enabled) {
  // Only the change from off to on is a start: true, true, false, true writes two lines.
  if (enabled && !_autoLogAppEvents) _journal.append({{"type", "start"}, {"autoLogAppEvents", true}});
  _autoLogAppEvents = enabled;
  return tk::Future<void>::value();
}

tk::Future<void> MetaAppEventsJournal::setAdvertiserTracking(bool enabled) {
  _advertiserTracking = enabled;
  // Written at every call, even when the flag keeps its value.
  _journal.append({{"type", "advertiserTracking"}, {"enabled", enabled}});
  return tk::Future<void>::value();
}

tk::Future<void> MetaAppEventsJournal::logEvent(std::string name) {
  _journal.append({{"type", "event"}, {"name", std::move(name)}});
  return tk::Future<void>::value();
}

tk::Future<std::optional<std::string>> MetaAppEventsJournal::getAnonymousId() {
  return tk::Future<std::optional<std::string>>::value(_journal.anonymousId());
}

}  // namespace platform::ads
