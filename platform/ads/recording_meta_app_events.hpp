/*
 * Each setter and event call goes into `log` first and only then meets its injected failure, so
 * failed calls show there too. The typed lists hold just the calls that succeeded. Every future is
 * completed on return, so no event loop is needed.
 */
#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ads/meta_app_events.hpp"

namespace platform::ads {

// Records what the app asks of the Meta SDK in `log` ("meta autoLog true",
// "meta advertiserTracking false", "meta event login_completed"); failures are
// injected per kind.
class RecordingMetaAppEvents final : public MetaAppEvents {
 public:
  tk::Future<void> setAutoLogAppEventsEnabled(bool enabled) override {
    log->push_back(std::string("meta autoLog ") + (enabled ? "true" : "false"));
    if (_autoLogFailure) return tk::Future<void>::error(_autoLogFailure);
    return tk::Future<void>::value();
  }

  tk::Future<void> setAdvertiserTracking(bool enabled) override {
    log->push_back(std::string("meta advertiserTracking ") + (enabled ? "true" : "false"));
    if (_advertiserTrackingFailure) return tk::Future<void>::error(_advertiserTrackingFailure);
    advertiserTracking.push_back(enabled);
    return tk::Future<void>::value();
  }

  tk::Future<void> logEvent(std::string name) override {
    log->push_back("meta event " + name);
    if (_eventFailure) return tk::Future<void>::error(_eventFailure);
    // After failEvents("x"), logEvent("a") adds "meta event a" to `log` and nothing here.
    // RecordingTikTokEvents differs: it keeps the event even when it fails.
    events.push_back(std::move(name));
    return tk::Future<void>::value();
  }

  tk::Future<std::optional<std::string>> getAnonymousId() override {
    // Counted apart: reads do not appear in `log` and have no injected failure.
    ++anonymousIdReads;
    return tk::Future<std::optional<std::string>>::value(anonymousId);
  }

  // An injected failure stays for all later calls of its kind; nothing here clears it.
  void failAutoLog(const std::string& message) { _autoLogFailure = failure(message); }
  void failAdvertiserTracking(const std::string& message) { _advertiserTrackingFailure = failure(message); }
  void failEvents(const std::string& message) { _eventFailure = failure(message); }

  // Held by shared pointer so that a test can give two fakes one list and see their calls in a
  // single order.
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
  std::vector<bool> advertiserTracking;
  std::vector<std::string> events;
  // Set to nullopt to act as an SDK that has no identifier.
  std::optional<std::string> anonymousId = "5B7C9E1A-2D4F-4A6B-8C0E-1F3A5B7D9E2C";
  int anonymousIdReads = 0;

 private:
  static std::exception_ptr failure(const std::string& message) {
    return std::make_exception_ptr(std::runtime_error(message));
  }

  // Null means that calls of this kind succeed.
  std::exception_ptr _autoLogFailure;
  std::exception_ptr _advertiserTrackingFailure;
  std::exception_ptr _eventFailure;
};

}  // namespace platform::ads
