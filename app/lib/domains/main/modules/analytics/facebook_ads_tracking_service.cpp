/*
 * Turns on Meta's automatic app events at start-up, passes on the user's tracking answer, and logs
 * app events under one or two Meta names. `initSdk` awaits the first step and spawns the second,
 * so start-up does not wait for the answer. Event logging waits for neither step and goes straight
 * to the SDK. The coroutines that suspend keep a shared pointer to the service, so it has to be
 * owned by one, as `create` arranges.
 */
#include "app/lib/domains/main/modules/analytics/facebook_ads_tracking_service.hpp"

#include <chrono>

#include "toolkit/async/delay.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {
// Pause between two status reads, so an answer is noticed about a second late at most, plus the
// time of the read.
constexpr std::chrono::seconds kMetaStatusPollInterval{1};
}  // namespace

std::shared_ptr<FacebookAdsTrackingService> FacebookAdsTrackingService::create(Dependencies dependencies) {
  return std::make_shared<FacebookAdsTrackingService>(Token{}, std::move(dependencies));
}

// The views point at string literals, so they stay valid after the return. Account creation, for
// example, gives two names and is therefore logged twice.
std::vector<std::string_view> FacebookAdsTrackingService::metaEventNames(AdsTrackingEvent event) {
  switch (event) {
    case AdsTrackingEvent::loginCompleted: return {"login_completed"};
    case AdsTrackingEvent::accountCreationCompleted:
      return {"account_creation_completed", "fb_mobile_complete_registration"};
    case AdsTrackingEvent::onboardingCompleted: return {"onboarding_completed", "fb_mobile_tutorial_completion"};
    case AdsTrackingEvent::memoCardsSessionCompleted: return {"memo_cards_session_completed"};
    case AdsTrackingEvent::flashQuizSessionCompleted: return {"flash_quiz_session_completed"};
    case AdsTrackingEvent::firstMemoCardsSessionCompleted: return {"first_memo_cards_session_completed"};
    case AdsTrackingEvent::firstFlashQuizSessionCompleted: return {"first_flash_quiz_session_completed"};
    case AdsTrackingEvent::programCompleted: return {"program_completed"};
  }
  // Reached only by a value outside the enumerators; the empty list then makes `trackEvent` log
  // nothing.
  return {};
}

tk::Future<void> FacebookAdsTrackingService::initSdk() { return _init(); }

tk::Future<void> FacebookAdsTrackingService::_init() {
  auto self = shared_from_this();
  try {
    co_await _deps.appEvents->setAutoLogAppEventsEnabled(true);
  } catch (...) {
    tk::Log::debug("Facebook auto log app events failed: {}", tk::describeException(std::current_exception()));
  }
  // Stands after the try block, so the tracking flag is still synced when automatic events could
  // not be turned on.
  tk::spawn(_syncAdvertiserTracking());
}

tk::Future<void> FacebookAdsTrackingService::_syncAdvertiserTracking() {
  using Status = platform::plugins::TrackingAuthorizationStatus;
  auto self = shared_from_this();
  try {
    auto status = co_await _deps.tracking->trackingAuthorizationStatus();
    // Only "not determined" keeps the loop going. Of the answers that end it, `authorized` sets
    // the flag to true and the others set it to false. An exception also ends the wait, and the
    // flag is then left unset.
    while (status == Status::notDetermined) {
      co_await tk::delay(kMetaStatusPollInterval);
      status = co_await _deps.tracking->trackingAuthorizationStatus();
    }
    co_await _deps.appEvents->setAdvertiserTracking(status == Status::authorized);
  } catch (...) {
    tk::Log::debug("Facebook advertiser tracking sync failed: {}", tk::describeException(std::current_exception()));
  }
}

tk::Future<void> FacebookAdsTrackingService::trackEvent(AdsTrackingEvent event) { return _track(event); }

tk::Future<void> FacebookAdsTrackingService::_track(AdsTrackingEvent event) {
  auto self = shared_from_this();
  // Names go out one after the other, so if the first of two throws, the second is not sent.
  for (const auto name : metaEventNames(event)) co_await _deps.appEvents->logEvent(std::string(name));
}

tk::Future<std::optional<std::string>> FacebookAdsTrackingService::getIdfa() {
  return tk::Future<std::optional<std::string>>::value(std::nullopt);
}

tk::Future<std::optional<std::string>> FacebookAdsTrackingService::getIdfv() {
  return tk::Future<std::optional<std::string>>::value(std::nullopt);
}

tk::Future<std::optional<std::string>> FacebookAdsTrackingService::getAdid() {
  return tk::Future<std::optional<std::string>>::value(std::nullopt);
}

tk::Future<std::optional<std::string>> FacebookAdsTrackingService::getAnonymousId() {
  return _deps.appEvents->getAnonymousId();
}

}  // namespace quorvel
