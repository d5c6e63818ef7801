#pragma once

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix {

// The SDK's support messenger, over the method channel "vorlix_support".
// Neither call ever fails.
class VorlixSupport {
 public:
  static constexpr const char* kChannelName = "vorlix_support";

  virtual ~VorlixSupport() = default;

  // Method "initialize"; status unknown on any failure.
  virtual tk::Future<VorlixInitResult> initialize() = 0;
  // Method "presentMessenger": shows the support messenger.
  virtual tk::Future<void> presentMessenger() = 0;
};

}  // namespace vorlix
