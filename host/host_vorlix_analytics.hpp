#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace tk {
class BinaryMessenger;
class EventLoop;
class WidgetsBinding;
}  // namespace tk

namespace host {

struct HostVorlixAnalyticsOptions {
  std::shared_ptr<tk::BinaryMessenger> messenger;
  // The app's sandbox: replay keeps its files in Library/Caches and
  // Library/Application Support here, the SDK core its event log.
  std::filesystem::path dataDirectory;
  // The application key the app configured the SDK with, if it did.
  std::function<std::optional<std::string>()> appKey;
};

// The analytics framework in the host: the SDK core (the host's local one,
// unless one is in place already, made ready with the app's key before
// analytics starts), the end of "vorlix_analytics" served by the framework,
// and, with a binding, the window scene the replay captures kept in step with
// the page, the page's pointers given to it, and the main run loop's
// observers fed by `loop`'s wake-ups.
//
// On `loop`; replay is stopped when destroyed.
class HostVorlixAnalytics {
 public:
  HostVorlixAnalytics(tk::EventLoop& loop, tk::WidgetsBinding* binding, HostVorlixAnalyticsOptions options);
  ~HostVorlixAnalytics();
  HostVorlixAnalytics(const HostVorlixAnalytics&) = delete;
  HostVorlixAnalytics& operator=(const HostVorlixAnalytics&) = delete;

  // An "input" message the page core ran: pointers become touches of the
  // key window.
  void input(const nlohmann::json& message);

 private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace host
