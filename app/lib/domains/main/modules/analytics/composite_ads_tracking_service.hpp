#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/lib/domains/shared/contracts/ads_tracking_service.hpp"

namespace quorvel {

// The ads networks behind one service, asked in list order (TikTok, then
// Meta in the app). Starts and events go to each in turn, each awaited; an
// identifier is the first present and non-empty answer, the later services
// not being asked then. A service's error is not caught and ends the call.
class CompositeAdsTrackingService final : public AdsTrackingService {
 public:
  explicit CompositeAdsTrackingService(std::vector<std::shared_ptr<AdsTrackingService>> services)
      : _services(std::move(services)) {}

  tk::Future<void> initSdk() override;
  tk::Future<void> trackEvent(AdsTrackingEvent event) override;
  tk::Future<std::optional<std::string>> getIdfa() override;
  tk::Future<std::optional<std::string>> getIdfv() override;
  tk::Future<std::optional<std::string>> getAdid() override;
  tk::Future<std::optional<std::string>> getAnonymousId() override;

 private:
  using Getter = tk::Future<std::optional<std::string>> (AdsTrackingService::*)();

  tk::Future<std::optional<std::string>> _firstNonEmpty(Getter getter) const;

  const std::vector<std::shared_ptr<AdsTrackingService>> _services;
};

}  // namespace quorvel
