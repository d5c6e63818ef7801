#pragma once

#include <memory>

#include "packages/vorlix_analytics/vorlix_analytics_platform_interface.hpp"
#include "packages/vorlix_core/vorlix_method_channel_base.hpp"

namespace vorlix {

// VorlixAnalyticsPlatform over the method channel "vorlix_analytics".
class VorlixAnalyticsMethodChannel final : public VorlixAnalyticsPlatform, public VorlixMethodChannelBase {
 public:
  static constexpr const char* kChannelName = "vorlix_analytics";

  // `messenger`: null for the app's default one.
  explicit VorlixAnalyticsMethodChannel(std::shared_ptr<tk::BinaryMessenger> messenger = nullptr)
      : VorlixMethodChannelBase(kChannelName, std::move(messenger)) {}

  // Sends {"crashReporting": true, "sessionReplay": true}.
  tk::Future<VorlixInitResult> initialize() override;
  tk::Future<void> screen(std::string name) override;
  tk::Future<void> recordBridgedError(tk::EncodableMap error) override;
  tk::Future<std::optional<ReplayMaskRules>> replayMaskRules() override;
  // {"rects": [...]}.
  tk::Future<void> setReplayMasks(ReplayMaskList rects) override;
  // {"rgba": bytes, "width", "height", "rects"}.
  tk::Future<void> setReplayFrame(ReplayFrame frame) override;
};

}  // namespace vorlix
