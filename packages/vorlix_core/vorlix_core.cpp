/*
 * Connects the app-facing singletons to the current platform implementation. One shared slot holds
 * that implementation, created on first use and replaceable at any time; each facade call fetches
 * it afresh. Calls go through guarded, which drops errors, except identify and updateUser, whose
 * errors the caller receives through the future.
 */
#include "packages/vorlix_core/vorlix_core.hpp"

#include "packages/vorlix_core/argument_error.hpp"
#include "packages/vorlix_core/vorlix_core_method_channel.hpp"
#include "packages/vorlix_core/vorlix_guard.hpp"
#include "packages/vorlix_core/vorlix_push.hpp"
#include "packages/vorlix_core/vorlix_text.hpp"

namespace vorlix {

namespace vorlix_core_detail {

// A function-local static is created on first use, so the slot is ready even when it is reached
// during the start-up of another source file.
std::shared_ptr<VorlixCorePlatform>& platformSlot() {
  static std::shared_ptr<VorlixCorePlatform> platform;
  return platform;
}

}  // namespace vorlix_core_detail

std::shared_ptr<VorlixCorePlatform> VorlixCorePlatform::instance() {
  auto& slot = vorlix_core_detail::platformSlot();
  // Fills the slot only when it is empty, which is also its state after setInstance was given
  // null. Later calls return the same object.
  if (!slot) slot = std::make_shared<VorlixCoreMethodChannel>();
  return slot;
}

void VorlixCorePlatform::setInstance(std::shared_ptr<VorlixCorePlatform> instance) {
  vorlix_core_detail::platformSlot() = std::move(instance);
}

VorlixCore& VorlixCore::instance() {
  static VorlixCore core;
  return core;
}

tk::Future<void> VorlixCore::configure() {
  // The platform is picked when the call is made and kept alive by the capture, so replacing the
  // instance while a call is pending does not affect that call.
  return guarded([platform = VorlixCorePlatform::instance()] { return platform->configure(); });
}

tk::Future<void> VorlixCore::track(std::string name, std::optional<nlohmann::ordered_json> props) {
  // The lambda owns the name and props, so they outlive this function while the guarded coroutine
  // runs.
  return guarded([platform = VorlixCorePlatform::instance(), name = std::move(name), props = std::move(props)] {
    return platform->track(name, props);
  });
}

tk::Future<void> VorlixCore::identify(std::string externalId, VorlixUserAttributes attributes) {
  // Checked here so that the rule holds for any platform implementation, and reported as a failed
  // future rather than a throw.
  if (isBlank(externalId)) {
    return tk::Future<void>::error(ArgumentError("externalId", "must not be blank", externalId));
  }
  // A platform may throw before it returns a future. The catch turns that into a failed future, so
  // callers have one place to look for errors; a future that fails later is returned unchanged.
  try {
    return VorlixCorePlatform::instance()->identify(std::move(externalId), std::move(attributes));
  } catch (...) {
    return tk::Future<void>::error(std::current_exception());
  }
}

tk::Future<void> VorlixCore::updateUser(VorlixUserAttributes attributes) {
  try {
    return VorlixCorePlatform::instance()->updateUser(std::move(attributes));
  } catch (...) {
    return tk::Future<void>::error(std::current_exception());
  }
}

tk::Future<void> VorlixCore::logout() {
  return guarded([platform = VorlixCorePlatform::instance()] { return platform->logout(); });
}

// A platform that refuses the token by throwing, as VorlixCoreMethodChannel does for a blank one,
// has its error dropped here and the call completes normally.
tk::Future<void> VorlixCore::registerPushToken(std::string token, bool pushOptIn) {
  return guarded([platform = VorlixCorePlatform::instance(), token = std::move(token), pushOptIn] {
    return platform->registerPushToken(token, pushOptIn);
  });
}

VorlixPush& VorlixPush::instance() {
  static VorlixPush push;
  return push;
}

// The trailing false selects the form of guarded with a fallback and sets the result type to bool,
// so a failed hand-off reads as a push the SDK did not take.
tk::Future<bool> VorlixPush::handleTap(nlohmann::ordered_json data) {
  return guarded([platform = VorlixCorePlatform::instance(), data = std::move(data)] {
    return platform->handlePushTap(data);
  }, false);
}

tk::Future<bool> VorlixPush::handleForeground(nlohmann::ordered_json data, std::optional<std::string> title,
                                              std::optional<std::string> body) {
  return guarded([platform = VorlixCorePlatform::instance(), data = std::move(data), title = std::move(title),
                  body = std::move(body)] { return platform->handlePushForeground(data, title, body); },
                 false);
}

tk::Future<bool> VorlixPush::handleMessage(nlohmann::ordered_json data) {
  return guarded([platform = VorlixCorePlatform::instance(), data = std::move(data)] {
    return platform->handlePushMessage(data);
  }, false);
}

}  // namespace vorlix
