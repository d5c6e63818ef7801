/*
 * Forwards start, update and end requests to the host's live-activities plugin and turns failures
 * into a printed line and a neutral result. The service and its coroutines share one State, which
 * holds the plugin, the id generator, the app group and whether init has succeeded. An operation
 * runs as a coroutine lambda that is given that state; the ones that initialize go through
 * _ensureInit before they ask the plugin for anything else.
 */
#include "app/lib/domains/shared/services/live_activity_service.hpp"

#include <stdexcept>

#include "toolkit/base/crypto.hpp"
#include "toolkit/base/logger.hpp"

#ifndef QUORVEL_APP_GROUP
#error "QUORVEL_APP_GROUP must name the app group shared with the widgets extension"
#endif

namespace quorvel {

struct LiveActivityService::State {
  std::shared_ptr<platform::plugins::LiveActivities> facility;
  UuidGenerator uuidGenerator;
  std::string appGroupId;
  bool initialized = false;

  // Throws instead of returning null, so a missing facility ends up in the same catch as a failed
  // host call and is printed with the operation's name.
  [[nodiscard]] platform::plugins::LiveActivities& live() const {
    if (!facility) throw std::runtime_error("no live-activities facility");
    return *facility;
  }
};

namespace {

tk::EncodableMap liveActivityDataMap(const Json& data) {
  if (!data.is_object()) throw std::invalid_argument("the activity's data is not a map");
  return tk::EncodableValue::fromJson(data).get<tk::EncodableMap>();
}

// Rethrowing is how the message behind an exception_ptr is reached; what does not derive from
// std::exception has no text and is printed as unknown.
void printLiveActivityFailure(std::string_view operation, std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    tk::Log::console("[LiveActivity] {} failed: {}", operation, e.what());
  } catch (...) {
    tk::Log::console("[LiveActivity] {} failed: unknown error", operation);
  }
}

}  // namespace

LiveActivityService& LiveActivityService::instance() {
  static LiveActivityService service;
  return service;
}

std::string_view LiveActivityService::defaultAppGroup() { return QUORVEL_APP_GROUP; }

LiveActivityService::LiveActivityService(std::shared_ptr<platform::plugins::LiveActivities> facility,
                                         UuidGenerator uuidGenerator, std::string appGroupId)
    : _state(std::make_shared<State>()) {
  _state->facility = std::move(facility);
  // An empty std::function would throw when called, so a null generator is replaced here by the
  // random UUID one.
  _state->uuidGenerator = uuidGenerator ? std::move(uuidGenerator) : UuidGenerator{tk::uuidV4};
  _state->appGroupId = std::move(appGroupId);
}

void LiveActivityService::setLiveActivities(std::shared_ptr<platform::plugins::LiveActivities> facility) {
  _state->facility = std::move(facility);
}

bool LiveActivityService::isInitialized() const { return _state->initialized; }

tk::Future<void> LiveActivityService::_ensureInit(std::shared_ptr<State> state) {
  if (state->initialized) co_return;
  co_await state->live().init(
      {.appGroupId = state->appGroupId, .urlScheme = std::nullopt, .requireNotificationPermission = true});
  // Only once it took: a failed init is tried again by the next start.
  state->initialized = true;
}

// The coroutines hold the state, not the service: a call may end after its service.

tk::Future<std::optional<std::string>> LiveActivityService::start(Json data) {
  // The lambda captures nothing and takes the state as an argument: parameters live in the
  // coroutine's frame, whereas captures would be gone with the temporary lambda once this call
  // returns.
  return [](std::shared_ptr<State> state, Json data) -> tk::Future<std::optional<std::string>> {
    try {
      // Converted before the init, so data that is not an object fails without touching the host.
      auto map = liveActivityDataMap(data);
      co_await _ensureInit(state);
      co_return co_await state->live().createActivity(state->uuidGenerator(), std::move(map),
                                                      {.removeWhenAppIsKilled = true, .staleIn = std::nullopt});
    } catch (...) {
      printLiveActivityFailure("start", std::current_exception());
    }
    co_return std::nullopt;
  }(_state, std::move(data));
}

tk::Future<void> LiveActivityService::update(std::string id, Json data) {
  return [](std::shared_ptr<State> state, std::string id, Json data) -> tk::Future<void> {
    try {
      co_await state->live().updateActivity(std::move(id), liveActivityDataMap(data));
    } catch (...) {
      printLiveActivityFailure("update", std::current_exception());
    }
  }(_state, std::move(id), std::move(data));
}

tk::Future<void> LiveActivityService::end(std::string id) {
  return [](std::shared_ptr<State> state, std::string id) -> tk::Future<void> {
    try {
      co_await state->live().endActivity(std::move(id));
    } catch (...) {
      printLiveActivityFailure("end", std::current_exception());
    }
  }(_state, std::move(id));
}

tk::Future<void> LiveActivityService::endAll() {
  return [](std::shared_ptr<State> state) -> tk::Future<void> {
    try {
      // endAll can be the first call of a run, before a start has initialized the facility.
      co_await _ensureInit(state);
      co_await state->live().endAllActivities();
    } catch (...) {
      printLiveActivityFailure("endAll", std::current_exception());
    }
  }(_state);
}

}  // namespace quorvel
