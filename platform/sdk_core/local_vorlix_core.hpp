#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/sdk_core/vorlix_core_implementation.hpp"
#include "toolkit/async/clock.hpp"

namespace vorlix::native {

// The host's own core: ready once it has the app key (from `configure`) and
// the backend address (QUORVEL_VORLIX_BACKEND_URL), else not configured. The
// project id is the app key. A session id (a UUID) is kept until the app
// comes back after 30 minutes or more in the background. Consent is granted
// until set and lives in the standard defaults. Events and errors go as JSON
// lines to `vorlix_events.jsonl` in the data folder. Given a client maker (the
// host's HttpClientApi), a configured core has a backend client whose token is
// the app key.
class LocalVorlixCore final : public VorlixCoreImplementation {
 public:
  static constexpr const char* kEventsFile = "vorlix_events.jsonl";

  using TokenSource = std::function<std::optional<std::string>()>;
  using ClientMaker = std::function<std::shared_ptr<ClientApi>(const std::string& backendUrl, TokenSource token)>;

  LocalVorlixCore(std::filesystem::path dataDirectory, tk::Clock& clock, ClientMaker makeClient = nullptr);
  ~LocalVorlixCore() override;

  void configure(std::string appKey);

  tk::Future<VorlixInitResult> availability(VorlixProduct product) override;
  void reportUnavailable(VorlixProduct product, VorlixInitResult result) override;
  void startAnalytics() override;
  void startCrashReporting(std::vector<std::string> inAppModules) override;
  void track(std::string name, std::optional<AnalyticsProps> props) override;
  void screen(std::string name) override;
  void flush() override;
  void recordError(std::exception_ptr error, std::vector<std::uintptr_t> returnAddresses) override;
  void recordBridgedError(BridgedError error) override;
  void setConsent(ConsentState state, std::optional<ConsentPurpose> purpose) override;
  [[nodiscard]] ConsentState consentState(std::optional<ConsentPurpose> purpose) const override;
  [[nodiscard]] std::optional<std::string> projectAppId() const override;
  [[nodiscard]] std::optional<std::string> analyticsSessionId() const override;
  tk::Future<std::optional<std::string>> activeAnalyticsSessionId() override;
  tk::Future<ReplayAvailability> replayAvailability() override;
  [[nodiscard]] std::shared_ptr<ClientApi> client() const override;

 private:
  struct State;
  [[nodiscard]] bool isConfigured() const;
  std::shared_ptr<State> _state;
};

}  // namespace vorlix::native
