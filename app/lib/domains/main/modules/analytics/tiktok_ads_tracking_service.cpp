/*
 * Starts the TikTok SDK once and sends app events to it, holding the start back while the tracking
 * question is open. `initSdk`, the background wait and `trackEvent` all go through
 * `_ensureStarted`, which shares one stored future, so whichever comes first begins the start and
 * the others await the same one. SDK errors during start-up or logging are caught and written as
 * debug lines, so callers go on as if the step had succeeded. Identifiers are read separately and
 * do not trigger a start.
 */
#include "app/lib/domains/main/modules/analytics/tiktok_ads_tracking_service.hpp"

#include <algorithm>
#include <chrono>

#include "toolkit/async/delay.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

constexpr std::chrono::seconds kTiktokStatusPollInterval{1};

// The identifier the system gives when tracking is not allowed.
bool isZeroAdvertisingId(const std::string& id) {
  // True when no character differs from '0' and '-', as in 00000000-0000-0000-0000-000000000000; a
  // single other digit makes it false. An empty text passes too.
  return std::all_of(id.begin(), id.end(), [](char c) { return c == '0' || c == '-'; });
}

}  // namespace

std::shared_ptr<TiktokAdsTrackingService> TiktokAdsTrackingService::create(Dependencies dependencies) {
  return std::make_shared<TiktokAdsTrackingService>(Token{}, std::move(dependencies));
}

std::vector<std::string_view> TiktokAdsTrackingService::tiktokEventNames(AdsTrackingEvent event) {
  switch (event) {
    case AdsTrackingEvent::loginCompleted: return {"Login"};
    case AdsTrackingEvent::accountCreationCompleted: return {"Registration"};
    case AdsTrackingEvent::onboardingCompleted: return {"CompleteTutorial"};
    case AdsTrackingEvent::memoCardsSessionCompleted: return {"memo_cards_session_completed"};
    case AdsTrackingEvent::flashQuizSessionCompleted: return {"flash_quiz_session_completed"};
    case AdsTrackingEvent::firstMemoCardsSessionCompleted: return {"first_memo_cards_session_completed"};
    case AdsTrackingEvent::firstFlashQuizSessionCompleted: return {"first_flash_quiz_session_completed"};
    case AdsTrackingEvent::programCompleted: return {"program_completed"};
  }
  return {};
}

tk::Future<void> TiktokAdsTrackingService::initSdk() {
  auto self = shared_from_this();
  if (co_await _isTrackingUndetermined()) {
    // Spawned, not awaited, because the wait lasts as long as the user leaves the question open.
    tk::spawn(_startOnceAttAnswered());
    co_return;
  }
  co_await _ensureStarted();
}

tk::Future<void> TiktokAdsTrackingService::trackEvent(AdsTrackingEvent event) { return _track(event); }

tk::Future<void> TiktokAdsTrackingService::_track(AdsTrackingEvent event) {
  auto self = shared_from_this();
  // Starts the SDK even while the tracking question is open. A failed start does not throw here,
  // so the names below are still sent.
  co_await _ensureStarted();
  for (const auto name : tiktokEventNames(event)) {
    tk::Log::debug("TikTok trackEvent: {}", name);
    // The try block sits inside the loop, so one failing name neither stops the next one nor
    // reaches the caller.
    try {
      co_await _deps.sdk->trackEvent(std::string(name), "none");
    } catch (...) {
      tk::Log::debug("TikTok trackEvent failed: {}", tk::describeException(std::current_exception()));
    }
  }
}

tk::Future<std::optional<std::string>> TiktokAdsTrackingService::getIdfa() {
  auto self = shared_from_this();
  auto id = co_await _deps.sdk->getIdfa();
  // The null test comes first because the second test dereferences the value.
  if (!id || isZeroAdvertisingId(*id)) co_return std::nullopt;
  co_return id;
}

// Comes from the tracking host, not from the TikTok SDK.
tk::Future<std::optional<std::string>> TiktokAdsTrackingService::getIdfv() {
  return _deps.tracking->identifierForVendor();
}

tk::Future<std::optional<std::string>> TiktokAdsTrackingService::getAdid() {
  return tk::Future<std::optional<std::string>>::value(std::nullopt);
}

tk::Future<std::optional<std::string>> TiktokAdsTrackingService::getAnonymousId() {
  return tk::Future<std::optional<std::string>>::value(std::nullopt);
}

tk::Future<void> TiktokAdsTrackingService::_ensureStarted() {
  // Nothing is awaited between the test and the assignment, so a second caller finds the future
  // already stored. It is never reset, so a failed start is not tried again.
  if (!_pendingStart) _pendingStart = _initTiktokSdk();
  return *_pendingStart;
}

// Catches its own errors, so the stored future completes normally even after a failure and each
// awaiter of it can carry on.
tk::Future<void> TiktokAdsTrackingService::_initTiktokSdk() {
  auto self = shared_from_this();
  try {
    co_await _deps.sdk->initialize({.settings = _deps.settings,
                                    .debugMode = false,
                                    .logLevel = platform::ads::TikTokLogLevel::info,
                                    .autoTrackInstall = true,
                                    .autoTrackLaunch = true,
                                    .autoTrackRetention = true,
                                    .autoTrackPayments = true,
                                    .skAdNetworkSupport = true,
                                    .trackingPromptAllowed = true,
                                    .limitedDataUse = false});
  } catch (...) {
    tk::Log::debug("TikTok Events SDK init failed: {}", tk::describeException(std::current_exception()));
  }
}

tk::Future<void> TiktokAdsTrackingService::_startOnceAttAnswered() {
  auto self = shared_from_this();
  // An event tracked meanwhile may have started the SDK: the wait ends then.
  while (!_pendingStart && co_await _isTrackingUndetermined()) co_await tk::delay(kTiktokStatusPollInterval);
  // If an event ended the wait by starting the SDK, this only awaits that start; otherwise it
  // begins one.
  co_await _ensureStarted();
}

tk::Future<bool> TiktokAdsTrackingService::_isTrackingUndetermined() {
  auto self = shared_from_this();
  try {
    // `co_await` binds tighter than `==`, so the awaited status is compared, not the future.
    co_return co_await _deps.tracking->trackingAuthorizationStatus() ==
        platform::plugins::TrackingAuthorizationStatus::notDetermined;
  } catch (...) {
    // A status nobody can give will not be answered later: start without it.
    tk::Log::debug("TikTok tracking status unavailable: {}", tk::describeException(std::current_exception()));
  }
  // Reached only after an exception. False makes `initSdk` start at once and ends the background
  // wait.
  co_return false;
}

}  // namespace quorvel
