#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/detail/ads_journal.hpp"
#include "platform/ads/tiktok_events.hpp"
#include "platform/plugins/tracking_host.hpp"

namespace platform::ads {

// The TikTok SDK kept on the device: its start and its events are appended to
// `tiktok_events.jsonl` in the data directory (see detail::AdsJournal). The
// access token is never written, only whether one was given. The advertising
// identifier comes from the device's tracking host.
class TikTokEventsJournal final : public TikTokEvents {
 public:
  struct Options {
    std::filesystem::path dataDirectory;
    std::shared_ptr<plugins::TrackingHost> tracking;
  };

  explicit TikTokEventsJournal(Options options);

  tk::Future<void> initialize(TikTokConfig config) override;
  tk::Future<void> trackEvent(std::string name, std::string eventType) override;
  tk::Future<std::optional<std::string>> getIdfa() override;

  [[nodiscard]] const std::string& anonymousId() const { return _journal.anonymousId(); }
  [[nodiscard]] const std::filesystem::path& file() const { return _journal.file(); }
  [[nodiscard]] bool started() const { return _started; }

 private:
  std::shared_ptr<plugins::TrackingHost> _tracking;
  detail::AdsJournal _journal;
  bool _started = false;
};

}  // namespace platform::ads
