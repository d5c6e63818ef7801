/*
 * Keeps one InvokeMethod, through which both calls go.
 */
#pragma once

#include "packages/vorlix_core/vorlix_channel.hpp"
#include "packages/vorlix_notifications/vorlix_notifications.hpp"

namespace vorlix {

class ChannelVorlixNotifications final : public VorlixNotifications {
 public:
  explicit ChannelVorlixNotifications(InvokeMethod invokeMethod) : _invokeMethod(std::move(invokeMethod)) {}
  // The channel is wrapped into an InvokeMethod at once, so the calls need not know which
  // constructor was used.
  explicit ChannelVorlixNotifications(tk::MethodChannel channel)
      : _invokeMethod(invokeOverChannel(std::move(channel))) {}

  tk::Future<VorlixInitResult> initialize() override;
  tk::Future<void> start() override;

 private:
  InvokeMethod _invokeMethod;
};

}  // namespace vorlix
