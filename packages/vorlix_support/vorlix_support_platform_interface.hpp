#pragma once

#include <memory>

#include "packages/vorlix_core/vorlix_init_result.hpp"
#include "toolkit/async/future.hpp"

namespace vorlix {

// What the facade VorlixSupport calls. Only subclasses can stand in for the default
// (the constructor is protected).
class VorlixSupportPlatform {
 public:
  virtual ~VorlixSupportPlatform() = default;
  VorlixSupportPlatform(const VorlixSupportPlatform&) = delete;
  VorlixSupportPlatform& operator=(const VorlixSupportPlatform&) = delete;

  // The current implementation; a VorlixSupportMethodChannel made at first use.
  static std::shared_ptr<VorlixSupportPlatform> instance();
  // Replaces it; null goes back to a fresh default at the next use.
  static void setInstance(std::shared_ptr<VorlixSupportPlatform> instance);

  virtual tk::Future<VorlixInitResult> initialize() = 0;
  virtual tk::Future<void> presentMessenger() = 0;

 protected:
  VorlixSupportPlatform() = default;
};

}  // namespace vorlix
