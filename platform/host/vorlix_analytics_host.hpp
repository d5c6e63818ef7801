#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/cg_geometry.hpp"
#include "toolkit/channels/binary_messenger.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace ios {
class UIView;
}

namespace platform::host {

// The host's end of "vorlix_analytics", served by the analytics framework:
// "initialize" starts it (crash reporting and session replay as the app asks,
// both on unless it says otherwise), "screen" and "recordBridgedError" (the
// toolkit's runtime, "tk") go to it, "replayMaskRules" answers the recorder's
// configuration with `captureFrames` false (the native capture draws the
// toolkit's surface itself), and the app's masks and frames, given as edges in
// the surface's units, reach it as rectangles in key-window points.
//
// Main thread; stops serving when destroyed.
class VorlixAnalyticsHost {
 public:
  static constexpr const char* kChannel = "vorlix_analytics";
  // The replay runtime and the bridged errors' runtime: the UI toolkit.
  static constexpr const char* kRuntime = "tk";

  struct Options {
    std::shared_ptr<tk::BinaryMessenger> messenger;
    // The view that shows the app (the masks' and frames' coordinates are
    // its units); none: taken as the key window's.
    std::function<std::shared_ptr<ios::UIView>()> surface;
    // Runs before each "initialize" reaches the framework (the host readies
    // the SDK core there).
    std::function<void()> beforeInitialize;
  };

  explicit VorlixAnalyticsHost(Options options);
  ~VorlixAnalyticsHost();
  VorlixAnalyticsHost(const VorlixAnalyticsHost&) = delete;
  VorlixAnalyticsHost& operator=(const VorlixAnalyticsHost&) = delete;

  // The rectangles of a flat list of edges (left, top, right, bottom, ...): an
  // incomplete last group or an empty rectangle adds nothing; swapped edges
  // are put in order. Null when `list` is no list of finite numbers.
  static std::optional<std::vector<ios::CGRect>> rectsFromEdges(const tk::EncodableValue& list);

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace platform::host
