#pragma once

#include <memory>
#include <optional>
#include <string>

#include "packages/vorlix_analytics/src/replay_masks.hpp"
#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/channels/encodable_value.hpp"

namespace vorlix {

// What the facade VorlixAnalytics and its replay mask reporter call. Only
// subclasses can stand in for the default (the constructor is protected).
class VorlixAnalyticsPlatform {
 public:
  virtual ~VorlixAnalyticsPlatform() = default;
  VorlixAnalyticsPlatform(const VorlixAnalyticsPlatform&) = delete;
  VorlixAnalyticsPlatform& operator=(const VorlixAnalyticsPlatform&) = delete;

  // The current implementation; a VorlixAnalyticsMethodChannel made at first use.
  static std::shared_ptr<VorlixAnalyticsPlatform> instance();
  // Replaces it; null goes back to a fresh default at the next use.
  static void setInstance(std::shared_ptr<VorlixAnalyticsPlatform> instance);

  virtual tk::Future<VorlixInitResult> initialize() = 0;
  virtual tk::Future<void> screen(std::string name) = 0;
  // The bridged error map {"fatal", "type", "message", "frames"}.
  virtual tk::Future<void> recordBridgedError(tk::EncodableMap error) = 0;
  virtual tk::Future<std::optional<ReplayMaskRules>> replayMaskRules() = 0;
  virtual tk::Future<void> setReplayMasks(ReplayMaskList rects) = 0;
  virtual tk::Future<void> setReplayFrame(ReplayFrame frame) = 0;

 protected:
  VorlixAnalyticsPlatform() = default;
};

}  // namespace vorlix
