#pragma once

#include <functional>

#include "packages/vorlix_core/vorlix_core.hpp"
#include "toolkit/channels/method_channel.hpp"

namespace vorlix {

// VorlixCore over the "vorlix_core" method channel. Guarded: a missing handler,
// a thrown error or a failed answer becomes a debug line, never an error for
// the caller.
class ChannelVorlixCore final : public VorlixCore {
 public:
  using InvokeMethod =
      std::function<tk::Future<nlohmann::ordered_json>(std::string method, nlohmann::ordered_json arguments)>;

  static constexpr const char* kChannelName = "vorlix_core";

  explicit ChannelVorlixCore(InvokeMethod invokeMethod);
  // Arguments go out through the standard codec; answers come back as JSON.
  explicit ChannelVorlixCore(tk::MethodChannel channel);

  tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) override;

 private:
  InvokeMethod _invokeMethod;
};

}  // namespace vorlix
