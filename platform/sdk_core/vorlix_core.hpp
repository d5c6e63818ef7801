#pragma once

#include <functional>
#include <memory>

#include "platform/sdk_core/vorlix_core_implementation.hpp"

namespace vorlix::native {

// The SDK core's static API the frameworks call. It forwards to the installed
// implementation; with none, products are not configured, consent is
// undecided and there is no project or session.
class VorlixCore {
 public:
  VorlixCore() = delete;

  // Replaces the implementation (null removes it). Main thread.
  static void install(std::shared_ptr<VorlixCoreImplementation> implementation);
  [[nodiscard]] static std::shared_ptr<VorlixCoreImplementation> installed();

  static tk::Future<VorlixInitResult> availability(VorlixProduct product);
  static void reportUnavailable(VorlixProduct product, VorlixInitResult result);
  static void startAnalytics();
  static void startCrashReporting(std::vector<std::string> inAppModules);
  static void track(std::string name, std::optional<AnalyticsProps> props);
  static void screen(std::string name);
  static void flush();
  static void recordError(std::exception_ptr error, std::vector<std::uintptr_t> returnAddresses);
  static void recordBridgedError(BridgedError error);
  static void setConsent(ConsentState state, std::optional<ConsentPurpose> purpose);
  [[nodiscard]] static ConsentState consentState(std::optional<ConsentPurpose> purpose);
  [[nodiscard]] static std::optional<std::string> projectAppId();
  [[nodiscard]] static std::optional<std::string> analyticsSessionId();
  static tk::Future<std::optional<std::string>> activeAnalyticsSessionId();
  static tk::Future<ReplayAvailability> replayAvailability();
  // None until configured: callers report that they are not configured.
  [[nodiscard]] static std::shared_ptr<ClientApi> client();
  // Without a core nothing is registered.
  static tk::Future<void> registerPushToken(std::string token, std::string platform, bool pushOptIn);
  static void notePushAuthorizationGranted();
  static void reportMissingPushToken(VorlixProduct product);
  // A callback the core may run to ready push capture (a framework puts its
  // notification delegate in place); replaced by each set. Main thread.
  static void setPushCapturePreparer(std::function<void()> preparer);
  // Runs the preparer, if any.
  static void preparePushCapture();
};

}  // namespace vorlix::native
