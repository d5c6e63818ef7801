/*
 * Holds the replaceable platform slot and the facade that works through it. Initialization asks
 * the platform first, and only a ready answer starts the mask reporter and then the crash
 * handlers, which feed errors back into recordError. Calls to the platform go through a guard, and
 * each looks up the current platform when it is made, so a replacement takes effect without
 * rebuilding the facade.
 */
#include "packages/vorlix_analytics/vorlix_analytics.hpp"

#include "packages/vorlix_analytics/src/crash_handlers.hpp"
#include "packages/vorlix_analytics/src/stack_frames.hpp"
#include "packages/vorlix_analytics/vorlix_analytics_method_channel.hpp"
#include "packages/vorlix_core/vorlix_guard.hpp"

namespace vorlix {

namespace vorlix_analytics_detail {

// Returned by reference so that instance() and setInstance() share one slot. Being a
// function-local static, it is built on first use and does not depend on the initialization order
// of other files.
std::shared_ptr<VorlixAnalyticsPlatform>& platformSlot() {
  static std::shared_ptr<VorlixAnalyticsPlatform> platform;
  return platform;
}

}  // namespace vorlix_analytics_detail

std::shared_ptr<VorlixAnalyticsPlatform> VorlixAnalyticsPlatform::instance() {
  auto& slot = vorlix_analytics_detail::platformSlot();
  if (!slot) slot = std::make_shared<VorlixAnalyticsMethodChannel>();
  return slot;
}

void VorlixAnalyticsPlatform::setInstance(std::shared_ptr<VorlixAnalyticsPlatform> instance) {
  vorlix_analytics_detail::platformSlot() = std::move(instance);
}

VorlixAnalytics& VorlixAnalytics::instance() {
  static VorlixAnalytics analytics;
  return analytics;
}

// The three callbacks look the platform up on each call instead of capturing it, since this object
// outlives any platform set for a while, such as one a test puts in place.
VorlixAnalytics::VorlixAnalytics()
    : _reporter(
          [] { return VorlixAnalyticsPlatform::instance()->replayMaskRules(); },
          [](ReplayMaskList rects) { return VorlixAnalyticsPlatform::instance()->setReplayMasks(std::move(rects)); },
          [](ReplayFrame frame) { return VorlixAnalyticsPlatform::instance()->setReplayFrame(std::move(frame)); }) {}

// The instance lives as long as the process: touching it after a wait is safe.
tk::Future<VorlixInitResult> VorlixAnalytics::initialize(std::vector<std::string> inAppPackages) {
  // The lambda owns a reference to the platform, so replacing it meanwhile cannot destroy it under
  // the call. A failure yields the default result, which is not ready.
  const auto result = co_await guarded(
      [platform = VorlixAnalyticsPlatform::instance()] { return platform->initialize(); }, VorlixInitResult{});
  // Leaves before anything is started or stored, so a later initialize can still do the whole
  // setup.
  if (result.status != VorlixInitStatus::ready) co_return result;
  try {
    _reporter.start();
  } catch (...) {
    // Replay masks are a nicety: their failure must not stop the rest.
  }
  // Stored before the handlers go in, because recordError reads the list for each error they
  // deliver.
  _inAppPackages = std::move(inAppPackages);
  installCrashHandlers([this](std::exception_ptr error, const tk::StackTrace& stack) {
    // The handler has nobody to wait for the report, so its future is dropped explicitly.
    recordError(std::move(error), stack).ignore();
  });
  co_return result;
}

tk::Future<void> VorlixAnalytics::screen(std::string name) {
  return guarded([platform = VorlixAnalyticsPlatform::instance(), name = std::move(name)] {
    return platform->screen(name);
  });
}

// The type name is cut to 1024 UTF-16 units. The "message" key is left out, not sent empty, when
// the error has no description, so readers of the map must accept its absence.
tk::EncodableMap VorlixAnalytics::bridgedError(const std::exception_ptr& error, const tk::StackTrace& stack,
                                               const std::vector<std::string>& inAppPackages) {
  tk::EncodableMap map{{"fatal", false}, {"type", cutToUtf16Units(errorTypeName(error), 1024)}};
  if (auto message = describeError(error)) map.insertOrAssign("message", std::move(*message));
  map.insertOrAssign("frames", parseStackFrames(stack.toString(), inAppPackages));
  return map;
}

tk::Future<void> VorlixAnalytics::recordError(std::exception_ptr error, const tk::StackTrace& stack) {
  // The map is built while the capture is initialized, before this function returns, so `stack`
  // need not outlive the call and later changes to the package list do not affect this report.
  return guarded([platform = VorlixAnalyticsPlatform::instance(), map = bridgedError(error, stack, _inAppPackages)] {
    return platform->recordBridgedError(map);
  });
}

}  // namespace vorlix
