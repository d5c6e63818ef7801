#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/contracts/ads_tracking_service.hpp"
#include "platform/ads/meta_app_events.hpp"
#include "platform/plugins/tracking_host.hpp"

namespace quorvel {

// Meta's side of the ads attribution: automatic app events on at start-up,
// the advertiser-tracking flag set once the tracking question is answered
// (checked once a second, without bound), events by name. Start-up failures
// stay here; a logging failure reaches the caller of `trackEvent`.
class FacebookAdsTrackingService final : public AdsTrackingService,
                                         public std::enable_shared_from_this<FacebookAdsTrackingService> {
 public:
  struct Dependencies {
    std::shared_ptr<platform::ads::MetaAppEvents> appEvents;
    std::shared_ptr<platform::plugins::TrackingHost> tracking;
  };

  static std::shared_ptr<FacebookAdsTrackingService> create(Dependencies dependencies);

  // Returns once automatic app events are on; the flag is set in the background.
  tk::Future<void> initSdk() override;
  tk::Future<void> trackEvent(AdsTrackingEvent event) override;
  tk::Future<std::optional<std::string>> getIdfa() override;
  tk::Future<std::optional<std::string>> getIdfv() override;
  tk::Future<std::optional<std::string>> getAdid() override;
  // The SDK's anonymous identifier.
  tk::Future<std::optional<std::string>> getAnonymousId() override;

  // The names Meta gets for an event, in the order they are logged.
  static std::vector<std::string_view> metaEventNames(AdsTrackingEvent event);

 private:
  struct Token {};

 public:
  FacebookAdsTrackingService(Token, Dependencies dependencies) : _deps(std::move(dependencies)) {}

 private:
  tk::Future<void> _init();
  tk::Future<void> _syncAdvertiserTracking();
  tk::Future<void> _track(AdsTrackingEvent event);

  Dependencies _deps;
};

}  // namespace quorvel
