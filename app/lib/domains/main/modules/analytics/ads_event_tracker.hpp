#pragma once

#include "app/lib/domains/main/modules/analytics/ads_tracking_event.hpp"

namespace quorvel {

// The ads-attribution events the account flows send; the ads-tracking
// service implements it. Sending never fails nor waits.
class AdsEventTracker {
 public:
  virtual ~AdsEventTracker() = default;
  virtual void trackEvent(AdsTrackingEvent event) = 0;
};

}  // namespace quorvel
