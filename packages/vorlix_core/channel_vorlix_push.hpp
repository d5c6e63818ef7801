/*
 * Declares the push hand-offs as calls through a single stored invoke function, so the same code
 * runs over a real channel or over a function supplied by the caller.
 */
#pragma once

#include "packages/vorlix_core/vorlix_channel.hpp"
#include "packages/vorlix_core/vorlix_push.hpp"

namespace vorlix {

// VorlixPush over the "vorlix_core" method channel.
class ChannelVorlixPush final : public VorlixPush {
 public:
  explicit ChannelVorlixPush(InvokeMethod invokeMethod) : _invokeMethod(std::move(invokeMethod)) {}
  // Wraps the channel once here; from then on both constructors lead to the same calls.
  explicit ChannelVorlixPush(tk::MethodChannel channel) : _invokeMethod(invokeOverChannel(std::move(channel))) {}

  tk::Future<bool> handleTap(nlohmann::ordered_json data) override;
  tk::Future<bool> handleForeground(nlohmann::ordered_json data, std::optional<std::string> title,
                                    std::optional<std::string> body) override;
  tk::Future<bool> handleMessage(nlohmann::ordered_json data) override;

 private:
  InvokeMethod _invokeMethod;
};

}  // namespace vorlix
