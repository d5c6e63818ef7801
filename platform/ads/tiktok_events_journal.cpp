/*
 * Stands in for the TikTok SDK by appending a record to a local journal for a start and for each
 * accepted event. A successful initialize sets the flag that trackEvent checks, so events are
 * refused until then; getIdfa ignores the flag and asks the tracking host. Misuse comes back as a
 * failed future, whereas an unreadable advertising id becomes an empty optional.
 */
#include "platform/ads/tiktok_events_journal.hpp"

#include <stdexcept>

#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"

namespace platform::ads {

namespace {

const char* tiktokLogLevelName(TikTokLogLevel level) {
  switch (level) {
    case TikTokLogLevel::suppress: return "suppress";
    case TikTokLogLevel::info: return "info";
    case TikTokLogLevel::warn: return "warn";
    case TikTokLogLevel::debug: return "debug";
    case TikTokLogLevel::verbose: return "verbose";
  }
  return "info";
}

// A free coroutine with its own shared pointer to the host, so the read can finish after the
// journal is destroyed.
tk::Future<std::optional<std::string>> readAdvertisingId(std::shared_ptr<plugins::TrackingHost> tracking) {
  try {
    // Awaiting inside the try is what lets the catch see a failed read; handing back the host's
    // future would pass the error on.
    co_return co_await tracking->advertisingIdentifier();
  } catch (...) {
    tk::Log::console("[TikTok] advertising id unavailable: {}", tk::describeException(std::current_exception()));
  }
  co_return std::nullopt;
}

}  // namespace

TikTokEventsJournal::TikTokEventsJournal(Options options)
    : _tracking(std::move(options.tracking)), _journal(options.dataDirectory, "tiktok_events", "TikTok") {}

tk::Future<void> TikTokEventsJournal::initialize(TikTokConfig config) {
  if (_started) return tk::Future<void>::error(std::logic_error("TikTok SDK started already"));
  const auto& settings = config.settings;
  // Checked before the flag is set, so a start refused here can be repeated with complete
  // settings.
  if (settings.tiktokAppId.empty() || settings.appStoreId.empty() || settings.accessToken.empty()) {
    return tk::Future<void>::error(std::invalid_argument("TikTok SDK settings missing (app ids, access token)"));
  }
  _started = true;
  // accessTokenSet can be a constant because an empty token was refused above.
  _journal.append({{"type", "start"},
                   {"appStoreId", settings.appStoreId},
                   {"tiktokAppId", settings.tiktokAppId},
                   {"accessTokenSet", true},
                   {"debugMode", config.debugMode},
                   {"logLevel", tiktokLogLevelName(config.logLevel)},
                   {"autoTracking",
                    {{"install", config.autoTrackInstall},
                     {"launch", config.autoTrackLaunch},
                     {"retention", config.autoTrackRetention},
                     {"payments", config.autoTrackPayments}}},
                   {"skAdNetworkSupport", config.skAdNetworkSupport},
                   {"trackingPromptAllowed", config.trackingPromptAllowed},
                   {"limitedDataUse", config.limitedDataUse}});
  return tk::Future<void>::value();
}

tk::Future<void> TikTokEventsJournal::trackEvent(std::string name, std::string eventType) {
  if (!_started) return tk::Future<void>::error(std::logic_error("TikTok SDK not started"));
  _journal.append({{"type", "event"}, {"name", std::move(name)}, {"eventType", std::move(eventType)}});
  return tk::Future<void>::value();
}

tk::Future<std::optional<std::string>> TikTokEventsJournal::getIdfa() {
  // Having no host is an ordinary case: no id, and nothing is logged.
  if (!_tracking) return tk::Future<std::optional<std::string>>::value(std::nullopt);
  return readAdvertisingId(_tracking);
}

}  // namespace platform::ads
