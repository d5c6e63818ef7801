/*
 * Asks for tracking permission through a coroutine that checks the status, waits for the app to be
 * in front, puts the question and logs the answer. An undecided answer installs a lifecycle
 * listener that starts the next attempt, so the attempt number travels from call to call as an
 * argument. _inFlight lets one request through at a time, and _resumeListener holds at most one
 * pending retry.
 */
#include "app/lib/domains/main/modules/analytics/att_util.hpp"

#include <chrono>
#include <stdexcept>

#include "app/lib/domains/shared/managers/analytics_manager.hpp"
#include "toolkit/async/delay.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"
#include "toolkit/base/exception_text.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

namespace {

using TrackingStatus = platform::plugins::TrackingAuthorizationStatus;
using namespace std::chrono_literals;

constexpr int kAttMaxAttempts = 3;
constexpr int kAttActiveChecks = 20;
constexpr auto kAttActiveCheckInterval = 250ms;
constexpr auto kAttSettleDelay = 500ms;

// Without a binding the app counts as not resumed, so _waitUntilActive then runs through all its
// checks.
bool attAppIsResumed() {
  const auto* binding = tk::WidgetsBinding::instanceOrNull();
  return binding != nullptr && binding->lifecycleState() == tk::AppLifecycleState::resumed;
}

}  // namespace

AttUtil& AttUtil::instance() {
  // Starts without a tracking host; a request made before setServices provides one ends in the
  // debug log.
  static const std::shared_ptr<AttUtil> util = create({});
  return *util;
}

std::shared_ptr<AttUtil> AttUtil::create(Services services) {
  return std::make_shared<AttUtil>(Token{}, std::move(services));
}

AttUtil::~AttUtil() = default;

void AttUtil::requestAtLaunch() { tk::spawn(_request(1)); }

tk::Future<void> AttUtil::_request(int attempt) {
  // Keeps the object alive across the waits below.
  auto self = shared_from_this();
  // A return to the foreground while a question is still open ends here. The flag belongs to the
  // running request and is left alone.
  if (_inFlight) co_return;
  _inFlight = true;
  try {
    const auto tracking = _services.tracking;
    // Thrown inside the try, so a missing host is logged like other failures and the flag is still
    // cleared.
    if (!tracking) throw std::logic_error("no tracking host");
    if (co_await tracking->trackingAuthorizationStatus() != TrackingStatus::notDetermined) {
      _stopRetrying();
    } else {
      co_await _waitUntilActive();
      const auto answer = co_await tracking->requestTrackingAuthorization();
      AnalyticsManager::instance().logEvent("att_authorization_response",
                                            Json{{"status", platform::plugins::toString(answer)},
                                                 {"granted", answer == TrackingStatus::authorized},
                                                 {"attempt", attempt}});
      // With a limit of 3, undecided answers to attempts 1 and 2 arm attempts 2 and 3; after the
      // third the listener is dropped.
      if (answer == TrackingStatus::notDetermined && attempt < kAttMaxAttempts) {
        _retryOnNextResume(attempt + 1);
      } else {
        _stopRetrying();
      }
    }
  } catch (...) {
    tk::Log::debug("ATT request failed (attempt {}): {}", attempt, tk::describeException(std::current_exception()));
  }
  _inFlight = false;
}

tk::Future<void> AttUtil::_waitUntilActive() {
  // The system only shows the question to an app in front: give it up to 5 s
  // to get there, then a moment to settle.
  for (int check = 0; check < kAttActiveChecks && !attAppIsResumed(); ++check)
    co_await tk::delay(kAttActiveCheckInterval);
  // Runs also when the checks have run out, so the longest wait is 20 × 250 ms + 500 ms = 5.5 s.
  co_await tk::delay(kAttSettleDelay);
}

void AttUtil::_retryOnNextResume(int attempt) {
  _stopRetrying();
  if (tk::WidgetsBinding::instanceOrNull() == nullptr) return;
  // This object owns the listener, so a shared pointer in its callback would form a cycle and
  // neither would be freed.
  std::weak_ptr<AttUtil> weak = weak_from_this();
  _resumeListener = std::make_unique<tk::AppLifecycleListener>(tk::AppLifecycleListener::Callbacks{
      .onResume =
          [weak, attempt] {
            // Posted: the request may drop this very listener.
            tk::EventLoop::current().post([weak, attempt] {
              if (auto self = weak.lock()) tk::spawn(self->_request(attempt));
            });
          },
  });
}

void AttUtil::_stopRetrying() { _resumeListener.reset(); }

}  // namespace quorvel
