#pragma once

#include <functional>

#include "packages/vorlix_core/vorlix_core.hpp"

namespace vorlix {

// VorlixCore over a method channel. The channel is passed as its invoke
// function, `tk::MethodChannel("vorlix_core").invokeMethod` once the toolkit's
// channels exist. Guarded: a missing handler, a thrown error or a failed
// answer becomes a debug line, never an error for the caller.
class ChannelVorlixCore final : public VorlixCore {
 public:
  using InvokeMethod =
      std::function<tk::Future<nlohmann::ordered_json>(std::string method, nlohmann::ordered_json arguments)>;

  explicit ChannelVorlixCore(InvokeMethod invokeMethod);

  tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) override;

 private:
  InvokeMethod _invokeMethod;
};

}  // namespace vorlix
