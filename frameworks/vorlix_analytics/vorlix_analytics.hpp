#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk_core/vorlix_core_types.hpp"
#include "platform/uikit/cg_geometry.hpp"
#include "platform/uikit/ui_view.hpp"
#include "toolkit/async/future.hpp"

#define VORLIX_ANALYTICS_API __attribute__((visibility("default")))

namespace tk {
class WidgetPtr;
}  // namespace tk

namespace vorlix::native {

// The analytics framework's whole API: events and errors go to the SDK core
// at once; session replay is started, fed by a bridged UI runtime and told
// about consent here. Main thread. Nothing throws; only `initialize` reports
// a failure, through its result.
class VORLIX_ANALYTICS_API VorlixAnalytics {
 public:
  VorlixAnalytics() = delete;

  static tk::Future<VorlixInitResult> initialize(bool crashReporting, std::vector<std::string> inAppModules,
                                                 bool sessionReplay);
  [[nodiscard]] static bool isReady();

  static void track(std::string name, std::optional<AnalyticsProps> props = std::nullopt);
  // The name also goes into the open replay segment, at the time of this call.
  static void screen(std::string name);
  // With the caller's stack.
  static void recordError(std::exception_ptr error);
  static void recordBridgedError(std::string runtime, bool fatal, std::string type,
                                 std::optional<std::string> message, std::vector<BridgedStackFrame> frames);
  static void flush();
  static void setConsent(ConsentState state);

  // "ios", "tk" or "react_native"; any other name is ignored.
  static void setReplayRuntime(const std::string& name);
  // Mask rectangles of a bridged runtime, in key-window points.
  static void setReplayBridgedMasks(std::vector<ios::CGRect> masks);
  // A whole frame of a bridged runtime: premultiplied RGBA, rows top to bottom.
  static void setReplayBridgedFrame(std::vector<std::uint8_t> rgba, int width, int height,
                                    std::vector<ios::CGRect> masks, const std::shared_ptr<ios::UIView>& surface);
  // The recorder's configuration; none without a recorder or once replay is off.
  [[nodiscard]] static std::optional<VorlixReplayConfig> replayBridgeConfig();
};

// Replay covers the view (and what it holds) / leaves it uncovered; the
// latest call wins.
VORLIX_ANALYTICS_API void vorlixMask(ios::UIView& view);
VORLIX_ANALYTICS_API void vorlixUnmask(ios::UIView& view);
// The same for a declarative node: the node with a marker over it at its frame.
VORLIX_ANALYTICS_API tk::WidgetPtr vorlixMask(tk::WidgetPtr node);
VORLIX_ANALYTICS_API tk::WidgetPtr vorlixUnmask(tk::WidgetPtr node);

}  // namespace vorlix::native
