#pragma once

#include <optional>
#include <string>

#include "platform/ads/tiktok_config.hpp"
#include "toolkit/async/future.hpp"

namespace platform::ads {

// The TikTok app-event SDK, as the app uses it.
class TikTokEvents {
 public:
  TikTokEvents() = default;
  TikTokEvents(const TikTokEvents&) = delete;
  TikTokEvents& operator=(const TikTokEvents&) = delete;
  virtual ~TikTokEvents() = default;

  // Fails when the SDK cannot start (settings missing, started already).
  virtual tk::Future<void> initialize(TikTokConfig config) = 0;
  // An event by name with its event type ("none" for plain events); fails
  // before the SDK started.
  virtual tk::Future<void> trackEvent(std::string name, std::string eventType) = 0;
  // The device's advertising identifier as the SDK reads it (all zeros when
  // tracking is not allowed), or nothing when it cannot be read.
  virtual tk::Future<std::optional<std::string>> getIdfa() = 0;
};

}  // namespace platform::ads
