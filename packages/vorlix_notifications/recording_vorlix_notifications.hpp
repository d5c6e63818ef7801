/*
 * Both calls return futures that are already completed, so nothing has to be served or waited for.
 */
#pragma once

#include "packages/vorlix_notifications/vorlix_notifications.hpp"

namespace vorlix {

// Test double: answers `initResult` and counts the calls.
class RecordingVorlixNotifications final : public VorlixNotifications {
 public:
  tk::Future<VorlixInitResult> initialize() override {
    ++initializeCalls;
    return tk::Future<VorlixInitResult>::value(initResult);
  }
  tk::Future<void> start() override {
    ++startCalls;
    return tk::Future<void>::value();
  }

  // Read at each initialize(), so set it before the call whose answer should differ.
  VorlixInitResult initResult{.status = VorlixInitStatus::ready};
  int initializeCalls = 0;
  int startCalls = 0;
};

}  // namespace vorlix
