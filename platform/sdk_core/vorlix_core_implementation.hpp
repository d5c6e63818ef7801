#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk_core/client_api.hpp"
#include "platform/sdk_core/vorlix_core_types.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix::native {

// What stands behind the static `VorlixCore`: the local core of the host, or a
// scripted one in tests. Called on the main thread.
class VorlixCoreImplementation {
 public:
  virtual ~VorlixCoreImplementation() = default;

  virtual tk::Future<VorlixInitResult> availability(VorlixProduct product) = 0;
  virtual void reportUnavailable(VorlixProduct product, VorlixInitResult result) = 0;
  virtual void startAnalytics() = 0;
  virtual void startCrashReporting(std::vector<std::string> inAppModules) = 0;
  virtual void track(std::string name, std::optional<AnalyticsProps> props) = 0;
  virtual void screen(std::string name) = 0;
  virtual void flush() = 0;
  virtual void recordError(std::exception_ptr error, std::vector<std::uintptr_t> returnAddresses) = 0;
  virtual void recordBridgedError(BridgedError error) = 0;
  virtual void setConsent(ConsentState state, std::optional<ConsentPurpose> purpose) = 0;
  [[nodiscard]] virtual ConsentState consentState(std::optional<ConsentPurpose> purpose) const = 0;
  [[nodiscard]] virtual std::optional<std::string> projectAppId() const = 0;
  [[nodiscard]] virtual std::optional<std::string> analyticsSessionId() const = 0;
  virtual tk::Future<std::optional<std::string>> activeAnalyticsSessionId() = 0;
  virtual tk::Future<ReplayAvailability> replayAvailability() = 0;
  // The SDK backend's client; none until the core is configured.
  [[nodiscard]] virtual std::shared_ptr<ClientApi> client() const { return nullptr; }
  // The device's push token (lowercase hex) for this platform, with the
  // user's opt-in; throws when it could not be registered.
  virtual tk::Future<void> registerPushToken(std::string, std::string, bool) { return tk::Future<void>::value(); }
  // The user has just allowed notifications.
  virtual void notePushAuthorizationGranted() {}
  // The product is ready but may have no token yet: the core decides whether
  // to say so.
  virtual void reportMissingPushToken(VorlixProduct) {}
};

}  // namespace vorlix::native
