/*
 * Both calls complete at once; handed to VorlixSupportPlatform::setInstance(), it receives what
 * the facade forwards.
 */
#pragma once

#include "packages/vorlix_support/vorlix_support_platform_interface.hpp"

namespace vorlix {

// Test double: answers `initResult` and counts the calls.
class RecordingVorlixSupportPlatform final : public VorlixSupportPlatform {
 public:
  tk::Future<VorlixInitResult> initialize() override {
    ++initializeCalls;
    return tk::Future<VorlixInitResult>::value(initResult);
  }
  tk::Future<void> presentMessenger() override {
    ++presentMessengerCalls;
    return tk::Future<void>::value();
  }

  // Starts as ready, unlike a plain VorlixInitResult, which is unknown; change it before the call.
  VorlixInitResult initResult{.status = VorlixInitStatus::ready};
  int initializeCalls = 0;
  int presentMessengerCalls = 0;
};

}  // namespace vorlix
