/*
 * Spawns the service's send as a separate task; without a service, events are dropped.
 */
#include "app/lib/domains/main/modules/analytics/ads_tracking_event_tracker.hpp"

#include "toolkit/async/spawn.hpp"

namespace quorvel {

void AdsTrackingEventTracker::trackEvent(AdsTrackingEvent event) {
  if (_service) tk::spawn(_service->trackEvent(event));
}

}  // namespace quorvel
