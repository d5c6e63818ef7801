/*
 * Passes each call on to a list of ads services, one after the other. The public methods hand a
 * copy of _services to free coroutines, which therefore do not need the composite to live until
 * they finish. The list must hold no null pointers, as entries are used unchecked.
 */
#include "app/lib/domains/main/modules/analytics/composite_ads_tracking_service.hpp"

namespace quorvel {

namespace {

// The list travels by value: the coroutines never reach back into the composite.
using AdsServices = std::vector<std::shared_ptr<AdsTrackingService>>;

tk::Future<void> initEachAdsService(AdsServices services) {
  for (const auto& service : services) co_await service->initSdk();
}

// An event reaches the next service only after the one before has finished; an exception leaves
// the later ones without it.
tk::Future<void> trackOnEachAdsService(AdsServices services, AdsTrackingEvent event) {
  for (const auto& service : services) co_await service->trackEvent(event);
}

tk::Future<std::optional<std::string>> firstNonEmptyAdsAnswer(
    AdsServices services, tk::Future<std::optional<std::string>> (AdsTrackingService::*getter)()) {
  for (const auto& service : services) {
    auto answer = co_await ((*service).*getter)();
    // An empty string counts as no answer: from nothing, "" and "abc" the result is "abc", and a
    // fourth service would not be asked.
    if (answer && !answer->empty()) co_return answer;
  }
  co_return std::nullopt;
}

}  // namespace

tk::Future<void> CompositeAdsTrackingService::initSdk() { return initEachAdsService(_services); }

tk::Future<void> CompositeAdsTrackingService::trackEvent(AdsTrackingEvent event) {
  return trackOnEachAdsService(_services, event);
}

tk::Future<std::optional<std::string>> CompositeAdsTrackingService::getIdfa() {
  return _firstNonEmpty(&AdsTrackingService::getIdfa);
}

tk::Future<std::optional<std::string>> CompositeAdsTrackingService::getIdfv() {
  return _firstNonEmpty(&AdsTrackingService::getIdfv);
}

tk::Future<std::optional<std::string>> CompositeAdsTrackingService::getAdid() {
  return _firstNonEmpty(&AdsTrackingService::getAdid);
}

tk::Future<std::optional<std::string>> CompositeAdsTrackingService::getAnonymousId() {
  return _firstNonEmpty(&AdsTrackingService::getAnonymousId);
}

tk::Future<std::optional<std::string>> CompositeAdsTrackingService::_firstNonEmpty(Getter getter) const {
  return firstNonEmptyAdsAnswer(_services, getter);
}

}  // namespace quorvel
