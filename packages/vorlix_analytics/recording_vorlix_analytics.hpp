/*
 * Both calls complete at once with a ready-made future, so a test sets the init answer beforehand
 * and afterwards reads the call count and the screen names, kept in call order.
 */
#pragma once

#include <string>
#include <vector>

#include "packages/vorlix_analytics/vorlix_analytics.hpp"

namespace vorlix {

// Test double: answers `initResult` and remembers the screens.
class RecordingVorlixAnalytics final : public VorlixAnalytics {
 public:
  tk::Future<VorlixInitResult> initialize() override {
    ++initializeCalls;
    return tk::Future<VorlixInitResult>::value(initResult);
  }
  tk::Future<void> screen(std::string name) override {
    screens.push_back(std::move(name));
    return tk::Future<void>::value();
  }

  VorlixInitResult initResult{.status = VorlixInitStatus::ready};
  int initializeCalls = 0;
  std::vector<std::string> screens;
};

}  // namespace vorlix
