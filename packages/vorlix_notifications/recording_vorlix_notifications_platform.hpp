/*
 * Both calls complete at once; handed to VorlixNotificationsPlatform::setInstance(), it receives
 * what the facade forwards.
 */
#pragma once

#include "packages/vorlix_notifications/vorlix_notifications_platform_interface.hpp"

namespace vorlix {

// Test double: answers `initResult` and counts the calls.
class RecordingVorlixNotificationsPlatform final : public VorlixNotificationsPlatform {
 public:
  tk::Future<VorlixInitResult> initialize() override {
    ++initializeCalls;
    return tk::Future<VorlixInitResult>::value(initResult);
  }
  tk::Future<void> start() override {
    ++startCalls;
    return tk::Future<void>::value();
  }

  // Starts as ready, unlike a plain VorlixInitResult, which is unknown; change it before the call.
  VorlixInitResult initResult{.status = VorlixInitStatus::ready};
  int initializeCalls = 0;
  int startCalls = 0;
};

}  // namespace vorlix
