#pragma once

#include <memory>

#include "app/lib/domains/main/modules/analytics/ads_event_tracker.hpp"
#include "app/lib/domains/shared/contracts/ads_tracking_service.hpp"

namespace quorvel {

// The account flows' fire-and-forget view of the ads-tracking service: the
// event is sent without waiting, and a failure goes to the loop's
// uncaught-error handler (crash reporting), never to the caller.
class AdsTrackingEventTracker final : public AdsEventTracker {
 public:
  explicit AdsTrackingEventTracker(std::shared_ptr<AdsTrackingService> service) : _service(std::move(service)) {}

  void trackEvent(AdsTrackingEvent event) override;

 private:
  std::shared_ptr<AdsTrackingService> _service;
};

}  // namespace quorvel
