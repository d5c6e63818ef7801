#pragma once

#include <string>

#include "platform/ads/tiktok_settings.hpp"

namespace platform::ads {

enum class TikTokLogLevel { suppress, info, warn, debug, verbose };

// How the TikTok SDK starts.
struct TikTokConfig {
  TikTokSettings settings;
  bool debugMode = false;
  TikTokLogLevel logLevel = TikTokLogLevel::info;
  // The SDK's automatic events.
  bool autoTrackInstall = true;
  bool autoTrackLaunch = true;
  bool autoTrackRetention = true;
  bool autoTrackPayments = true;
  bool skAdNetworkSupport = true;
  // The SDK may put the system's tracking question itself.
  bool trackingPromptAllowed = true;
  bool limitedDataUse = false;
};

}  // namespace platform::ads
