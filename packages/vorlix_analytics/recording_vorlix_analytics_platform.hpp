/*
 * Stands in for the platform side without any channel: the calls that carry data append it to a
 * list in call order, initialize counts itself, and replayMaskRules only answers. The futures
 * returned are already completed, so a test can check the lists right after a call.
 */
#pragma once

#include <string>
#include <vector>

#include "packages/vorlix_analytics/vorlix_analytics_platform_interface.hpp"

namespace vorlix {

// Test double: answers `initResult` and `rules`, remembers what was sent.
class RecordingVorlixAnalyticsPlatform final : public VorlixAnalyticsPlatform {
 public:
  tk::Future<VorlixInitResult> initialize() override {
    ++initializeCalls;
    return tk::Future<VorlixInitResult>::value(initResult);
  }
  tk::Future<void> screen(std::string name) override {
    screens.push_back(std::move(name));
    return tk::Future<void>::value();
  }
  tk::Future<void> recordBridgedError(tk::EncodableMap error) override {
    errors.push_back(std::move(error));
    return tk::Future<void>::value();
  }
  tk::Future<std::optional<ReplayMaskRules>> replayMaskRules() override {
    return tk::Future<std::optional<ReplayMaskRules>>::value(rules);
  }
  tk::Future<void> setReplayMasks(ReplayMaskList rects) override {
    masks.push_back(std::move(rects));
    return tk::Future<void>::value();
  }
  tk::Future<void> setReplayFrame(ReplayFrame frame) override {
    frames.push_back(std::move(frame));
    return tk::Future<void>::value();
  }

  VorlixInitResult initResult{.status = VorlixInitStatus::ready};
  // Empty until a test sets it, so replayMaskRules answers no rules by default; it is read at each
  // call, so a change shows from the next one.
  std::optional<ReplayMaskRules> rules;
  int initializeCalls = 0;
  std::vector<std::string> screens;
  std::vector<tk::EncodableMap> errors;
  std::vector<ReplayMaskList> masks;
  std::vector<ReplayFrame> frames;
};

}  // namespace vorlix
