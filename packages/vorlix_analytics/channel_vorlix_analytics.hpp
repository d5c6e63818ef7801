#pragma once

#include "packages/vorlix_analytics/vorlix_analytics.hpp"
#include "packages/vorlix_core/vorlix_channel.hpp"

namespace vorlix {

// VorlixAnalytics over its channel. Only the channel calls: the error
// handlers the SDK puts in front of the app's once ready are not part of it.
class ChannelVorlixAnalytics final : public VorlixAnalytics {
 public:
  explicit ChannelVorlixAnalytics(InvokeMethod invokeMethod) : _invokeMethod(std::move(invokeMethod)) {}
  explicit ChannelVorlixAnalytics(tk::MethodChannel channel) : _invokeMethod(invokeOverChannel(std::move(channel))) {}

  tk::Future<VorlixInitResult> initialize() override;
  tk::Future<void> screen(std::string name) override;

 private:
  InvokeMethod _invokeMethod;
};

}  // namespace vorlix
