/*
 * Stands in for a real core in tests: the test sets public fields, the code under test calls the
 * core interface, and the test then reads back what was called. Methods that log do so before they
 * answer, so even a failing availability or token registration leaves an entry. Answers are handed
 * back as finished futures, so the core itself needs no event loop. setConsent is the one call
 * that changes a later answer, which consentState then gives back.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sdk_core/scripted_client_api.hpp"
#include "platform/sdk_core/vorlix_core_implementation.hpp"
#include "platform/uikit/ui_application.hpp"

namespace vorlix::native {

// A core whose answers a test sets, keeping a log of what was called.
class ScriptedVorlixCore final : public VorlixCoreImplementation {
 public:
  struct Call {
    std::string method;
    std::string detail;  // the main value, as text
  };

  // Everything starts out ready and granted, so a test sets just the part it wants refused. For
  // availability, a product other than analytics gets the notifications answer.
  VorlixInitResult analyticsAvailability = VorlixInitResult::ready();
  VorlixInitResult notificationsAvailability = VorlixInitResult::ready();
  ReplayAvailability replay{VorlixInitResult::ready(), VorlixReplayConfig{}};
  std::optional<std::string> appId = std::string("project1");
  std::optional<std::string> sessionId = std::string("0b9f6d3e-8a1c-4e21-9d4f-7c2a5e000000");
  ConsentState consent = ConsentState::granted;
  ConsentState replayConsent = ConsentState::granted;
  // The availability answer fails instead (a broken core).
  bool failAvailability = false;
  // The backend client: none until a test sets one (a core configured late).
  std::shared_ptr<ScriptedClientApi> lateClient;
  // Token registration fails with this error instead.
  std::optional<std::string> pushTokenFailure;

  // In call order. The const getters leave no entry, nor does activeAnalyticsSessionId, so this
  // log can't show that they were read.
  std::vector<Call> calls;
  // Full values from the latest recordError and recordBridgedError, since their log entries keep
  // just a count and the runtime.
  std::vector<std::uintptr_t> lastReturnAddresses;
  std::optional<BridgedError> lastBridgedError;

  [[nodiscard]] std::vector<std::string> methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.method);
    return out;
  }

  tk::Future<VorlixInitResult> availability(VorlixProduct product) override {
    log("availability", std::string(toString(product)));
    if (failAvailability) return tk::Future<VorlixInitResult>::error(std::runtime_error("core failed"));
    return tk::Future<VorlixInitResult>::value(product == VorlixProduct::analytics ? analyticsAvailability
                                                                                     : notificationsAvailability);
  }
  void reportUnavailable(VorlixProduct product, VorlixInitResult result) override {
    log("reportUnavailable", std::string(toString(product)) + " " + std::string(toString(result.status)));
  }
  void startAnalytics() override { log("startAnalytics", ""); }
  void startCrashReporting(std::vector<std::string> modules) override {
    std::string joined;
    for (const auto& m : modules) joined += (joined.empty() ? "" : ",") + m;
    log("startCrashReporting", joined);
  }
  void track(std::string name, std::optional<AnalyticsProps> props) override {
    // Absent props leave the name alone, while an empty set still shows: "opened" against "opened
    // props=0".
    log("track", name + (props ? " props=" + std::to_string(props->size()) : ""));
  }
  void screen(std::string name) override { log("screen", std::move(name)); }
  void flush() override { log("flush", ""); }
  void recordError(std::exception_ptr, std::vector<std::uintptr_t> returnAddresses) override {
    // Moved first, as the count below is read from the member: two addresses log "2". The
    // exception itself is ignored.
    lastReturnAddresses = std::move(returnAddresses);
    log("recordError", std::to_string(lastReturnAddresses.size()));
  }
  void recordBridgedError(BridgedError error) override {
    // Logged before the move below, which may leave error.runtime empty.
    log("recordBridgedError", error.runtime);
    lastBridgedError = std::move(error);
  }
  void setConsent(ConsentState state, std::optional<ConsentPurpose> purpose) override {
    log("setConsent", std::string(toString(state)) + (purpose ? " replay" : ""));
    // A state without a purpose covers replay as well, while one with a purpose leaves the general
    // consent alone. Denying everything and then granting replay leaves denied and granted.
    if (!purpose) consent = state;
    replayConsent = state;
  }
  [[nodiscard]] ConsentState consentState(std::optional<ConsentPurpose> purpose) const override {
    return purpose ? replayConsent : consent;
  }
  [[nodiscard]] std::optional<std::string> projectAppId() const override { return appId; }
  [[nodiscard]] std::optional<std::string> analyticsSessionId() const override { return sessionId; }
  tk::Future<std::optional<std::string>> activeAnalyticsSessionId() override {
    return tk::Future<std::optional<std::string>>::value(sessionId);
  }
  tk::Future<ReplayAvailability> replayAvailability() override {
    log("replayAvailability", "");
    return tk::Future<ReplayAvailability>::value(replay);
  }
  [[nodiscard]] std::shared_ptr<ClientApi> client() const override { return lateClient; }
  tk::Future<void> registerPushToken(std::string token, std::string platform, bool pushOptIn) override {
    // Logged ahead of the failure check, so a refused token shows up too; token "t1" on "ios" with
    // opt-in gives "t1 ios optIn".
    log("registerPushToken", token + " " + platform + (pushOptIn ? " optIn" : " optOut"));
    if (pushTokenFailure) return tk::Future<void>::error(std::runtime_error(*pushTokenFailure));
    return tk::Future<void>::value();
  }
  void reportMissingPushToken(VorlixProduct product) override {
    log("reportMissingPushToken", std::string(toString(product)));
  }
  // Notes how many token requests the application had made by then.
  void notePushAuthorizationGranted() override {
    // The count fixes the order of the two events: "registrations=0" means the grant was noted
    // before any counted token request.
    log("notePushAuthorizationGranted",
        "registrations=" + std::to_string(ios::UIApplication::shared().remoteNotificationRegistrations()));
  }

 private:
  void log(std::string method, std::string detail) { calls.push_back({std::move(method), std::move(detail)}); }
};

}  // namespace vorlix::native
