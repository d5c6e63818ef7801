#pragma once

#include "packages/vorlix_core/vorlix_channel.hpp"
#include "packages/vorlix_core/vorlix_core.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace vorlix {

// VorlixCore over the "vorlix_core" method channel. The calls that never fail
// are guarded: a missing handler, a thrown error or a failed answer becomes a
// debug line, never an error for the caller.
class ChannelVorlixCore final : public VorlixCore {
 public:
  using InvokeMethod = vorlix::InvokeMethod;

  static constexpr const char* kChannelName = "vorlix_core";

  explicit ChannelVorlixCore(InvokeMethod invokeMethod);
  // Arguments go out through the standard codec; answers come back as JSON.
  explicit ChannelVorlixCore(tk::MethodChannel channel);

  tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) override;
  tk::Future<void> identify(std::string externalId, VorlixUserAttributes attributes) override;
  tk::Future<void> logout() override;
  tk::Future<void> registerPushToken(std::string token, bool pushOptIn) override;
  tk::Future<void> updateUser(VorlixUserAttributes attributes) override;

 private:
  InvokeMethod _invokeMethod;
};

}  // namespace vorlix
