/*
 * Keeps the SDK core's work on the device: events are appended as JSON lines to a file, consent
 * lives in the standard defaults, and the backend client is made on demand. The public recording
 * methods build a JSON object and hand it to State::write, which stamps it with time and session.
 * The session id changes after a long stay in the background, as reported by AppLifecycle.
 * Readiness depends on both configure() and an environment variable, and is worked out afresh at
 * each question.
 */
#include "platform/sdk_core/local_vorlix_core.hpp"

#include <cstdlib>
#include <fstream>

#include "platform/sdk_core/app_lifecycle.hpp"
#include "platform/uikit/standard_defaults.hpp"
#include "toolkit/base/crypto.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix::native {

namespace local_vorlix_core_detail {
// Time in the background after which a return starts a new session.
constexpr auto kSessionRenewal = std::chrono::minutes(30);
constexpr const char* kConsentKey = "vorlix.consent";
constexpr const char* kReplayConsentKey = "vorlix.consent.replay";

nlohmann::json toJson(const AnalyticsValue& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::json {
        // The null alternative is mapped by hand; the others convert to JSON by themselves.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::nullptr_t>) {
          return nullptr;
        } else {
          return v;
        }
      },
      value);
}

// An unset key and an unknown text both give an empty optional, leaving the default to the caller.
std::optional<ConsentState> readConsent(const char* key) {
  const auto text = ios::StandardDefaults::standard().string(key);
  if (!text) return std::nullopt;
  if (*text == "granted") return ConsentState::granted;
  if (*text == "denied") return ConsentState::denied;
  if (*text == "undecided") return ConsentState::undecided;
  return std::nullopt;
}
}  // namespace local_vorlix_core_detail

namespace detail_ns = local_vorlix_core_detail;

// Held through a shared pointer so that the lifecycle and token callbacks can watch it weakly and
// do nothing once the core is gone.
struct LocalVorlixCore::State {
  std::filesystem::path directory;
  // Not owned: the clock must outlive the core.
  tk::Clock* clock = nullptr;
  std::optional<std::string> appKey;
  std::string sessionId = tk::uuidV4();
  // Set only between going to the background and the next return to the foreground.
  std::optional<tk::Clock::Monotonic> backgroundSince;
  // Releasing this token with the state ends the lifecycle callbacks.
  std::shared_ptr<void> lifecycle;
  ClientMaker makeClient;
  // Made once the core is configured; a later address or key makes a new one.
  mutable std::shared_ptr<ClientApi> client;
  // The address the client was made for, compared in client() to notice a change.
  mutable std::string clientUrl;

  // Sets "at" and "sessionId" itself, over any such keys in the line.
  void write(nlohmann::json line) {
    line["at"] = clock->nowUtc().toIso8601String();
    line["sessionId"] = sessionId;
    // A failure to create the directory is not reported; if the file then cannot be opened, the
    // line is dropped without an exception.
    std::error_code ignored;
    std::filesystem::create_directories(directory, ignored);
    std::ofstream out(directory / kEventsFile, std::ios::app);
    // Without indentation an event takes exactly one line, as breaks inside texts are escaped. The
    // replace handler substitutes invalid UTF-8, where the default would throw.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  }
};

LocalVorlixCore::LocalVorlixCore(std::filesystem::path dataDirectory, tk::Clock& clock,
                                 ClientMaker makeClient)
    : _state(std::make_shared<State>()) {
  _state->makeClient = std::move(makeClient);
  _state->directory = std::move(dataDirectory);
  _state->clock = &clock;
  // The state owns the subscription, which owns the callbacks; a strong pointer in them would
  // close a cycle and keep the state alive for good.
  std::weak_ptr<State> weak = _state;
  _state->lifecycle = AppLifecycle::subscribe(
      [weak] {
        auto s = weak.lock();
        // Becoming active without a background stay before it, as at launch, keeps the session.
        if (!s || !s->backgroundSince) return;
        // Measured on the monotonic clock, so setting the device's time has no effect. A stay of
        // 29 minutes keeps the id, one of exactly 30 renews it.
        if (s->clock->monotonic() - *s->backgroundSince >= detail_ns::kSessionRenewal) s->sessionId = tk::uuidV4();
        s->backgroundSince.reset();
      },
      [weak] {
        if (auto s = weak.lock()) s->backgroundSince = s->clock->monotonic();
      });
}

LocalVorlixCore::~LocalVorlixCore() = default;

void LocalVorlixCore::configure(std::string appKey) {
  // An empty key is ignored and leaves an earlier one in place.
  if (appKey.empty()) return;
  _state->appKey = std::move(appKey);
}

// Needs a key and a non-empty address. The variable is read on each call, so the answer can change
// without configure().
bool LocalVorlixCore::isConfigured() const {
  const char* url = std::getenv("QUORVEL_VORLIX_BACKEND_URL");
  return _state->appKey && url && *url;
}

tk::Future<VorlixInitResult> LocalVorlixCore::availability(VorlixProduct) {
  return tk::Future<VorlixInitResult>::value(isConfigured() ? VorlixInitResult::ready()
                                                             : VorlixInitResult::notConfigured());
}

void LocalVorlixCore::reportUnavailable(VorlixProduct product, VorlixInitResult result) {
  _state->write({{"type", "unavailable"}, {"product", toString(product)}, {"status", toString(result.status)}});
}

void LocalVorlixCore::startAnalytics() { _state->write({{"type", "start"}}); }

void LocalVorlixCore::startCrashReporting(std::vector<std::string> inAppModules) {
  _state->write({{"type", "crashReporting"}, {"modules", inAppModules}});
}

void LocalVorlixCore::track(std::string name, std::optional<AnalyticsProps> props) {
  nlohmann::json line{{"type", "track"}, {"name", name}};
  // Without props the line has no "props" key; an empty set is written as an empty object.
  if (props) {
    auto& out = line["props"] = nlohmann::json::object();
    for (const auto& [key, value] : *props) out[key] = detail_ns::toJson(value);
  }
  _state->write(std::move(line));
}

void LocalVorlixCore::screen(std::string name) { _state->write({{"type", "screen"}, {"name", name}}); }

// Nothing waits to be flushed: write() closes its stream before it returns.
void LocalVorlixCore::flush() {}

void LocalVorlixCore::recordError(std::exception_ptr error, std::vector<std::uintptr_t> returnAddresses) {
  std::string message = "unknown error";
  try {
    // Rethrowing is the way to look inside an exception_ptr. A null pointer, or an exception not
    // derived from std::exception, keeps the text "unknown error".
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  _state->write({{"type", "error"}, {"message", message}, {"addresses", returnAddresses}});
}

void LocalVorlixCore::recordBridgedError(BridgedError error) {
  nlohmann::json frames = nlohmann::json::array();
  for (const auto& frame : error.frames) {
    // Starts as an object, so a frame without entries is written as {} rather than null.
    auto& out = frames.emplace_back(nlohmann::json::object());
    for (const auto& [key, value] : frame) out[key] = detail_ns::toJson(value);
  }
  _state->write({{"type", "bridgedError"},
                 {"runtime", error.runtime},
                 {"fatal", error.fatal},
                 {"errorType", error.type},
                 {"message", error.message ? nlohmann::json(*error.message) : nlohmann::json(nullptr)},
                 {"frames", std::move(frames)}});
}

void LocalVorlixCore::setConsent(ConsentState state, std::optional<ConsentPurpose> purpose) {
  auto& defaults = ios::StandardDefaults::standard();
  // Without a purpose both keys are written, with one only the replay key. After
  // setConsent(denied) and then setConsent(granted, purpose), general consent is denied and replay
  // granted; a later call without a purpose overwrites both.
  if (!purpose) defaults.setString(detail_ns::kConsentKey, std::string(toString(state)));
  defaults.setString(detail_ns::kReplayConsentKey, std::string(toString(state)));
}

ConsentState LocalVorlixCore::consentState(std::optional<ConsentPurpose> purpose) const {
  const auto state = detail_ns::readConsent(purpose ? detail_ns::kReplayConsentKey : detail_ns::kConsentKey);
  // Nothing stored, or a text that readConsent does not know, counts as granted.
  return state.value_or(ConsentState::granted);
}

std::optional<std::string> LocalVorlixCore::projectAppId() const {
  // The key is withheld while the backend address is missing, even after configure().
  return isConfigured() ? _state->appKey : std::nullopt;
}

std::optional<std::string> LocalVorlixCore::analyticsSessionId() const { return _state->sessionId; }

tk::Future<std::optional<std::string>> LocalVorlixCore::activeAnalyticsSessionId() {
  return tk::Future<std::optional<std::string>>::value(_state->sessionId);
}

tk::Future<ReplayAvailability> LocalVorlixCore::replayAvailability() {
  if (!isConfigured()) return tk::Future<ReplayAvailability>::value({VorlixInitResult::notConfigured(), std::nullopt});
  return tk::Future<ReplayAvailability>::value({VorlixInitResult::ready(), VorlixReplayConfig{}});
}

// Returns null without a maker or before the core is configured. Otherwise the same client is
// handed out until the address changes; callers holding the old one keep it alive.
std::shared_ptr<ClientApi> LocalVorlixCore::client() const {
  if (!_state->makeClient || !isConfigured()) return nullptr;
  const std::string url = std::getenv("QUORVEL_VORLIX_BACKEND_URL");
  if (!_state->client || _state->clientUrl != url) {
    std::weak_ptr<State> weak = _state;
    // The key is looked up whenever the client asks for its token, so a later configure() reaches
    // the existing client. The weak pointer avoids a cycle, as the state owns the client; once the
    // state is gone there is no token.
    _state->client = _state->makeClient(url, [weak]() -> std::optional<std::string> {
      if (auto s = weak.lock()) return s->appKey;
      return std::nullopt;
    });
    _state->clientUrl = url;
  }
  return _state->client;
}

}  // namespace vorlix::native
