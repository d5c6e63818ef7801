#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ads/detail/ads_journal.hpp"
#include "platform/ads/meta_app_events.hpp"

namespace platform::ads {

// The Meta SDK kept on the device: its start (automatic app events turned on),
// the advertiser-tracking flag and the events are appended to
// `meta_app_events.jsonl` in the data directory (see detail::AdsJournal).
class MetaAppEventsJournal final : public MetaAppEvents {
 public:
  explicit MetaAppEventsJournal(std::filesystem::path dataDirectory);

  tk::Future<void> setAutoLogAppEventsEnabled(bool enabled) override;
  tk::Future<void> setAdvertiserTracking(bool enabled) override;
  tk::Future<void> logEvent(std::string name) override;
  tk::Future<std::optional<std::string>> getAnonymousId() override;

  [[nodiscard]] const std::filesystem::path& file() const { return _journal.file(); }
  [[nodiscard]] std::optional<bool> advertiserTracking() const { return _advertiserTracking; }

 private:
  detail::AdsJournal _journal;
  bool _autoLogAppEvents = false;
  std::optional<bool> _advertiserTracking;
};

}  // namespace platform::ads
