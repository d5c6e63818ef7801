/*
 * Passes events, errors and consent on to the SDK core and steers session replay through the
 * shared recorder and the masker. `initialize` asks the core whether analytics is available and,
 * if so, starts the parts the caller asked for; the answer stays behind as the ready flag. The
 * replay calls look the recorder up each time and do nothing when there is none. Some recorder
 * work is posted to the current event loop, so the calling thread needs one.
 */
#include "frameworks/vorlix_analytics/vorlix_analytics.hpp"

#include <execinfo.h>

#include <array>

#include "frameworks/vorlix_analytics/replay_masker.hpp"
#include "frameworks/vorlix_analytics/replay_recorder.hpp"
#include "frameworks/vorlix_analytics/vorlix_analytics_internals.hpp"
#include "platform/sdk_core/vorlix_core.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {

namespace vorlix_analytics_detail {
// A plain bool without a lock, which relies on the main thread rule of the public class.
bool& readyFlag() {
  static bool ready = false;
  return ready;
}
ReplayCapture::WallTime now() { return tk::EventLoop::current().clock().now(); }
}  // namespace vorlix_analytics_detail

namespace vad = vorlix_analytics_detail;

const std::array<std::string_view, 3>& acceptedReplayRuntimes() {
  static const std::array<std::string_view, 3> names{"ios", "tk", "react_native"};
  return names;
}

// Given the addresses {A, B, C} it passes on {B, C}. The check matters because erasing from an
// empty vector is undefined.
void recordErrorWithStack(std::exception_ptr error, std::vector<std::uintptr_t> returnAddresses) {
  // The first entry is the public member's own frame.
  if (!returnAddresses.empty()) returnAddresses.erase(returnAddresses.begin());
  VorlixCore::recordError(std::move(error), std::move(returnAddresses));
}

tk::Future<VorlixInitResult> VorlixAnalytics::initialize(bool crashReporting, std::vector<std::string> inAppModules,
                                                         bool sessionReplay) {
  // A core that fails to answer counts as an unknown result: nothing is thrown to the caller.
  auto result = VorlixInitResult::unknown();
  try {
    result = co_await VorlixCore::availability(VorlixProduct::analytics);
  } catch (...) {
  }
  // Written on each call, so a later answer that is not ready turns `isReady` false again.
  vad::readyFlag() = result.isReady();
  if (result.isReady()) {
    VorlixCore::startAnalytics();
    if (crashReporting) VorlixCore::startCrashReporting(std::move(inAppModules));
    // Declining replay also purges its files. Neither branch is reached when the core is not
    // ready.
    if (sessionReplay) {
      ReplayRecorder::startReplay();
    } else {
      ReplayRecorder::purgeReplayFiles();
    }
  } else {
    VorlixCore::reportUnavailable(VorlixProduct::analytics, result);
  }
  co_return result;
}

bool VorlixAnalytics::isReady() { return vad::readyFlag(); }

void VorlixAnalytics::track(std::string name, std::optional<AnalyticsProps> props) {
  VorlixCore::track(std::move(name), std::move(props));
}

void VorlixAnalytics::screen(std::string name) {
  VorlixCore::screen(name);
  // Read before posting: the task runs later, and the screen change must keep the time of the
  // call. The recorder, by contrast, is looked up when the task runs, so one that has gone by then
  // is skipped.
  const auto at = vad::now();
  tk::EventLoop::current().post([name = std::move(name), at] {
    if (auto recorder = ReplayRecorder::sharedRecorder()) recorder->recordScreen(name, at);
  });
}

// Kept out of line so that its own frame really exists in the stack. `recordErrorWithStack` drops
// the first entry, and with inlining that would be the caller's.
__attribute__((noinline)) void VorlixAnalytics::recordError(std::exception_ptr error) {
  // Deeper stacks lose their outermost frames: at most 128 are taken, and 127 remain after the
  // first is dropped.
  std::array<void*, 128> frames{};
  const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  std::vector<std::uintptr_t> addresses;
  for (int i = 0; i < count; ++i) addresses.push_back(reinterpret_cast<std::uintptr_t>(frames[i]));
  recordErrorWithStack(std::move(error), std::move(addresses));
}

void VorlixAnalytics::recordBridgedError(std::string runtime, bool fatal, std::string type,
                                         std::optional<std::string> message, std::vector<BridgedStackFrame> frames) {
  VorlixCore::recordBridgedError(
      BridgedError{std::move(runtime), fatal, std::move(type), std::move(message), std::move(frames)});
}

void VorlixAnalytics::flush() { VorlixCore::flush(); }

void VorlixAnalytics::setConsent(ConsentState state) {
  VorlixCore::setConsent(state, std::nullopt);
  // Comes after the core has taken the new state, so a recorder that asks the core sees the
  // current consent. Switching replay off is posted instead, and runs after this call has returned
  // to the loop.
  if (auto recorder = ReplayRecorder::sharedRecorder()) recorder->replayConsent();
  if (state != ConsentState::denied) return;
  tk::EventLoop::current().post([] {
    if (auto recorder = ReplayRecorder::sharedRecorder()) recorder->disableReplay(true);
  });
}

void VorlixAnalytics::setReplayRuntime(const std::string& name) {
  const auto& names = acceptedReplayRuntimes();
  // An unknown name leaves the earlier choice in place. No recorder is needed, so the runtime can
  // be set before `initialize`.
  if (std::find(names.begin(), names.end(), name) != names.end()) ReplayRecorder::replayRuntime() = name;
}

void VorlixAnalytics::setReplayBridgedMasks(std::vector<ios::CGRect> masks) {
  ReplayMasker::setBridgedMasks(std::move(masks), vad::now());
}

void VorlixAnalytics::setReplayBridgedFrame(std::vector<std::uint8_t> rgba, int width, int height,
                                            std::vector<ios::CGRect> masks,
                                            const std::shared_ptr<ios::UIView>& surface) {
  // Without a recorder the pixels are simply dropped. Otherwise the buffer is moved along and not
  // copied, which counts at this size: 780 × 1688 × 4 is 5,266,560 bytes. The dimensions are not
  // checked against the buffer here.
  auto recorder = ReplayRecorder::sharedRecorder();
  if (!recorder) return;
  recorder->setBridgedFrame({std::move(rgba), width, height, std::move(masks), vad::now(), surface});
}

std::optional<VorlixReplayConfig> VorlixAnalytics::replayBridgeConfig() {
  auto recorder = ReplayRecorder::sharedRecorder();
  if (!recorder || recorder->isDisabled()) return std::nullopt;
  return recorder->config();
}

void vorlixMask(ios::UIView& view) { ReplayMasker::setReplayMaskFlag(view, VorlixMaskFlag::mask); }
void vorlixUnmask(ios::UIView& view) { ReplayMasker::setReplayMaskFlag(view, VorlixMaskFlag::unmask); }

void resetAnalyticsForTesting() {
  vad::readyFlag() = false;
  ReplayRecorder::replayRuntime() = "ios";
  ReplayMasker::clearBridgedMasks();
  ReplayRecorder::sharedRecorder().reset();
}

}  // namespace vorlix::native
