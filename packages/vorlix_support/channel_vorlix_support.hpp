/*
 * Keeps one InvokeMethod, through which both calls go.
 */
#pragma once

#include "packages/vorlix_core/vorlix_channel.hpp"
#include "packages/vorlix_support/vorlix_support.hpp"

namespace vorlix {

class ChannelVorlixSupport final : public VorlixSupport {
 public:
  explicit ChannelVorlixSupport(InvokeMethod invokeMethod) : _invokeMethod(std::move(invokeMethod)) {}
  // Wrapping the channel here leaves the object in the same form as the other constructor does, so
  // the calls need one path.
  explicit ChannelVorlixSupport(tk::MethodChannel channel) : _invokeMethod(invokeOverChannel(std::move(channel))) {}

  tk::Future<VorlixInitResult> initialize() override;
  tk::Future<void> presentMessenger() override;

 private:
  InvokeMethod _invokeMethod;
};

}  // namespace vorlix
