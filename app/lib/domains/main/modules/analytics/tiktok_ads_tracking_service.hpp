#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/contracts/ads_tracking_service.hpp"
#include "platform/ads/tiktok_events.hpp"
#include "platform/ads/tiktok_settings.hpp"
#include "platform/plugins/tracking_host.hpp"

namespace quorvel {

// TikTok's side of the ads attribution. The SDK starts at most once per
// process: at `initSdk` when the tracking question is already answered, else
// at the first check after the answer (checked once a second, without bound),
// or at the first tracked event, whichever comes first. Start-up and logging
// failures of the SDK stay here (debug lines); events of an SDK that failed to
// start are lost.
class TiktokAdsTrackingService final : public AdsTrackingService,
                                       public std::enable_shared_from_this<TiktokAdsTrackingService> {
 public:
  struct Dependencies {
    std::shared_ptr<platform::ads::TikTokEvents> sdk;
    std::shared_ptr<platform::plugins::TrackingHost> tracking;
    platform::ads::TikTokSettings settings;
  };

  static std::shared_ptr<TiktokAdsTrackingService> create(Dependencies dependencies);

  // With the question open, returns at once and leaves the start to the
  // background wait; otherwise returns once the SDK started.
  tk::Future<void> initSdk() override;
  // Starts the SDK if needed, then logs each TikTok name of the event (type "none").
  tk::Future<void> trackEvent(AdsTrackingEvent event) override;
  // The SDK's advertising identifier; nothing when absent or all zeros.
  tk::Future<std::optional<std::string>> getIdfa() override;
  tk::Future<std::optional<std::string>> getIdfv() override;
  tk::Future<std::optional<std::string>> getAdid() override;
  tk::Future<std::optional<std::string>> getAnonymousId() override;

  // The names TikTok gets for an event, in the order they are logged.
  static std::vector<std::string_view> tiktokEventNames(AdsTrackingEvent event);

 private:
  struct Token {};

 public:
  TiktokAdsTrackingService(Token, Dependencies dependencies) : _deps(std::move(dependencies)) {}

 private:
  tk::Future<void> _ensureStarted();
  tk::Future<void> _initTiktokSdk();
  tk::Future<void> _startOnceAttAnswered();
  tk::Future<bool> _isTrackingUndetermined();
  tk::Future<void> _track(AdsTrackingEvent event);

  Dependencies _deps;
  // Kept for the life of the service once begun: the SDK starts at most once.
  std::optional<tk::Future<void>> _pendingStart;
};

}  // namespace quorvel
