#pragma once

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix {

// The SDK's support messenger, through VorlixSupportPlatform::instance().
// Neither call ever fails.
class VorlixSupport {
 public:
  static VorlixSupport& instance();

  // Method "initialize"; status unknown on any failure.
  tk::Future<VorlixInitResult> initialize();
  // Method "presentMessenger": shows the support messenger over the app.
  tk::Future<void> presentMessenger();

 private:
  VorlixSupport() = default;
};

}  // namespace vorlix
