/*
 * Points the process-wide replay environment at the host's data directory, installs a local
 * analytics core when none is in place, and serves the channel end through callbacks that read the
 * optional window scene. Construction goes core, wake-ups, scene, channel end; teardown begins
 * with the channel end because its callbacks reach the scene and the core. Page messages take a
 * separate path: input() checks them and hands accepted pointers to the scene, and without a
 * binding there is no scene, so they are dropped.
 */
#include "host/host_vorlix_analytics.hpp"

#include <nlohmann/json.hpp>

#include "frameworks/vorlix_analytics/replay_recorder.hpp"
#include "platform/host/vorlix_analytics_host.hpp"
#include "platform/host/window_scene_host.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/sdk_core/http_client_api.hpp"
#include "platform/sdk_core/local_vorlix_core.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "platform/uikit/run_loop.hpp"
#include "platform/uikit/tk_surface_view.hpp"
#include "toolkit/async/event_loop.hpp"

namespace host {

namespace host_vorlix_analytics_detail {

using Phase = platform::host::WindowSceneHost::PointerPhase;

// Any kind outside these four gives nullopt, which makes input() ignore the message.
std::optional<Phase> phaseOf(const std::string& kind) {
  if (kind == "pointerDown") return Phase::down;
  if (kind == "pointerMove") return Phase::move;
  if (kind == "pointerUp") return Phase::up;
  if (kind == "pointerCancel") return Phase::cancel;
  return std::nullopt;
}

}  // namespace host_vorlix_analytics_detail

namespace hva = host_vorlix_analytics_detail;

struct HostVorlixAnalytics::State {
  tk::EventLoop& loop;
  HostVorlixAnalyticsOptions options;
  // The core this host put in place (none when another one was there).
  std::shared_ptr<vorlix::native::LocalVorlixCore> core;
  std::unique_ptr<platform::host::WindowSceneHost> scene;
  std::unique_ptr<platform::host::VorlixAnalyticsHost> end;

  // The loop is kept by reference and must outlive this object.
  State(tk::EventLoop& l, tk::WidgetsBinding* binding, HostVorlixAnalyticsOptions o) : loop(l), options(std::move(o)) {
    using vorlix::native::VorlixCore;
    auto& environment = vorlix::native::ReplayEnvironment::shared();
    environment.cachesDirectory = options.dataDirectory / "Library" / "Caches";
    environment.applicationSupportDirectory = options.dataDirectory / "Library" / "Application Support";
    if (!VorlixCore::installed()) {
      core = std::make_shared<vorlix::native::LocalVorlixCore>(
          options.dataDirectory, loop.clock(),
          vorlix::native::HttpClientApi::maker(std::make_shared<platform::CurlHttpClient>()));
      VorlixCore::install(core);
    }
    // The replay's tick and activity observers run on this loop.
    ios::RunLoop::followWakeUps(loop);
    if (binding != nullptr) scene = std::make_unique<platform::host::WindowSceneHost>(*binding);
    // Both callbacks capture `this`, which stays valid because State can't be copied or moved and
    // the destructor resets `end` first.
    end = std::make_unique<platform::host::VorlixAnalyticsHost>(platform::host::VorlixAnalyticsHost::Options{
        .messenger = options.messenger,
        .surface = [this]() -> std::shared_ptr<ios::UIView> { return scene ? scene->surface() : nullptr; },
        .beforeInitialize = [this] { readyCore(); }});
  }

  ~State() {
    using vorlix::native::ReplayRecorder;
    end.reset();
    // The recorder's timers and queue belong to this loop: they stop with it.
    if (auto recorder = ReplayRecorder::sharedRecorder()) recorder->deactivateRecorder();
    ReplayRecorder::sharedRecorder().reset();
    scene.reset();
    loop.setWakeUpHook({});
    // Uninstalls only the core made here; one that was there before, or has replaced it since,
    // stays in place.
    if (core && vorlix::native::VorlixCore::installed() == core) vorlix::native::VorlixCore::install(nullptr);
  }

  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Asks for the key when analytics initializes, so a key set after construction still counts.
  // With another owner's core it does nothing, and a missing or empty key leaves the core
  // unconfigured.
  void readyCore() {
    if (!core || !options.appKey) return;
    if (auto key = options.appKey(); key && !key->empty()) core->configure(std::move(*key));
  }
};

HostVorlixAnalytics::HostVorlixAnalytics(tk::EventLoop& loop, tk::WidgetsBinding* binding,
                                         HostVorlixAnalyticsOptions options)
    : _state(std::make_unique<State>(loop, binding, std::move(options))) {}

// Defaulted here, where State is complete, since unique_ptr needs the full type to delete it.
HostVorlixAnalytics::~HostVorlixAnalytics() = default;

void HostVorlixAnalytics::input(const nlohmann::json& message) {
  if (!_state->scene || !message.is_object()) return;
  const auto kind = message.find("kind");
  const auto pointer = message.find("pointer");
  // Types are checked before get(), which throws on a mismatch. A pointer of 1 passes, 1.0 does
  // not.
  if (kind == message.end() || !kind->is_string() || pointer == message.end() || !pointer->is_number_integer()) return;
  const auto phase = hva::phaseOf(kind->get<std::string>());
  if (!phase) return;
  // {"kind":"pointerUp","pointer":3} still reaches the scene, as up, 3 and no point. One
  // coordinate alone counts as none.
  std::optional<ios::CGPoint> at;
  const auto x = message.find("x");
  const auto y = message.find("y");
  if (x != message.end() && y != message.end() && x->is_number() && y->is_number()) {
    at = ios::CGPoint{x->get<double>(), y->get<double>()};
  }
  _state->scene->pointer(*phase, pointer->get<std::int64_t>(), at);
}

}  // namespace host
