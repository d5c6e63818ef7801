/*
 * Keeps the framework's process-wide objects in one function-local State and builds each on first
 * request. Asking for the coordinator also brings the push registration into being, and its hooks
 * lead back here: fetched messages pass through enqueueMessages to the sink or, without one, to
 * the presenter. No lock guards the state, so all calls belong on the main loop. resetForTests
 * takes the objects apart in an order that lets the coordinator stop and the centre get its
 * delegate back first.
 */
#include "frameworks/vorlix_notifications/notifications_shared.hpp"

#include <memory>
#include <utility>

#include "frameworks/vorlix_notifications/notifications_api.hpp"
#include "frameworks/vorlix_notifications/notifications_push_handler.hpp"
#include "platform/sdk_core/vorlix_push.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {

namespace notifications_shared_detail {

struct State {
  std::shared_ptr<PushRegistration> registration;
  std::unique_ptr<NotificationsCoordinator> coordinator;
  std::shared_ptr<InAppMessagePresenter> presenter;
  bool ready = false;
  std::function<void(std::vector<InAppMessage>)> sink;
};

State& state() {
  static State shared;
  return shared;
}

// SDK pushes are those the core can read a payload from.
PushRegistration::SdkPushRoute coreRoute() {
  // Filled by position, so the order must stay that of SdkPushRoute: the test for an SDK push, the
  // foreground handler, the tap.
  return {
      [](const ios::UNNotificationContent& content) { return VorlixPushPayload::from(content.userInfoJson).has_value(); },
      [](ios::UNNotificationContent content) -> tk::Future<bool> {
        // A payload that cannot be read gives false, which presentSdkPush turns into the default
        // banner, sound and badge.
        const auto payload = VorlixPushPayload::from(content.userInfoJson, content.title, content.body);
        return tk::Future<bool>::value(payload && VorlixPush::handleForeground(*payload));
      },
      [](ios::UNNotificationContent content) -> tk::Future<void> {
        auto payload = VorlixPushPayload::from(content.userInfoJson);
        if (!payload) return tk::Future<void>::value();
        return VorlixPush::tapped(std::move(*payload));
      }};
}

}  // namespace notifications_shared_detail

namespace nsd = notifications_shared_detail;

PushRegistration& NotificationsShared::pushRegistration() {
  auto& registration = nsd::state().registration;
  if (!registration) {
    // The centre and loop current at this first call stay bound until resetForTests, even if
    // another loop becomes current later. It must be a shared_ptr because installing calls
    // shared_from_this().
    registration = std::make_shared<PushRegistration>(ios::UNUserNotificationCenter::current(),
                                                      tk::EventLoop::current(), nsd::coreRoute());
  }
  return *registration;
}

NotificationsCoordinator& NotificationsShared::coordinator() {
  auto& coordinator = nsd::state().coordinator;
  if (!coordinator) {
    // The hooks look the shared state up at each call, so a readiness or sink set after this point
    // still takes effect.
    coordinator = std::make_unique<NotificationsCoordinator>(
        pushRegistration(), NotificationsCoordinator::Hooks{
                                [] { return isReady(); },
                                [] { return NotificationsApi::fetchPendingMessages(); },
                                [](std::vector<InAppMessage> messages) { enqueueMessages(std::move(messages)); },
                                [] { return NotificationsPushHandler::flushPendingPushClick(); }});
  }
  return *coordinator;
}

InAppMessagePresenter& NotificationsShared::presenter() {
  auto& presenter = nsd::state().presenter;
  if (!presenter) {
    presenter = std::make_shared<InAppMessagePresenter>(
        InAppMessagePresenter::Hooks{[] { return pushRegistration().requestAuthorization(); }});
  }
  return *presenter;
}

bool NotificationsShared::isReady() { return nsd::state().ready; }

void NotificationsShared::setReady(bool ready) { nsd::state().ready = ready; }

void NotificationsShared::setMessageSink(std::function<void(std::vector<InAppMessage>)> sink) {
  nsd::state().sink = std::move(sink);
}

void NotificationsShared::enqueueMessages(std::vector<InAppMessage> messages) {
  // Calls a copy, so a sink that replaces or clears itself through setMessageSink does not destroy
  // the function while it runs.
  if (auto sink = nsd::state().sink) {
    sink(std::move(messages));
  } else {
    presenter().enqueueMessages(std::move(messages));
  }
}

void NotificationsShared::resetForTests() {
  auto& s = nsd::state();
  if (s.coordinator) s.coordinator->stop();
  s.coordinator.reset();
  // Switching installing off hands the centre its earlier delegate back, which has to happen while
  // the registration still exists.
  if (s.registration) s.registration->setInstallsDelegate(false);
  s.registration.reset();
  s.presenter.reset();
  s.ready = false;
  s.sink = nullptr;
}

}  // namespace vorlix::native
