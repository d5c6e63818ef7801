#pragma once

#include <optional>
#include <string>

#include "app/lib/domains/main/modules/analytics/ads_tracking_event.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// The ads-attribution service: starts the ads-network SDKs, reports the
// conversion events to them, and hands out the device's advertising
// identifiers, each the first non-empty one that the SDKs offer, or none.
class AdsTrackingService {
 public:
  virtual ~AdsTrackingService() = default;

  virtual tk::Future<void> initSdk() = 0;
  virtual tk::Future<void> trackEvent(AdsTrackingEvent event) = 0;
  virtual tk::Future<std::optional<std::string>> getIdfa() = 0;
  virtual tk::Future<std::optional<std::string>> getIdfv() = 0;
  virtual tk::Future<std::optional<std::string>> getAdid() = 0;
  virtual tk::Future<std::optional<std::string>> getAnonymousId() = 0;
};

}  // namespace quorvel
