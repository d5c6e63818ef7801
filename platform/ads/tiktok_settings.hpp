#pragma once

#include <string>

namespace platform::ads {

// The app's store identifier, its TikTok application identifier and its TikTok
// access token: build or run settings, read from QUORVEL_APP_STORE_ID,
// QUORVEL_TIKTOK_APP_ID and QUORVEL_TIKTOK_ACCESS_TOKEN (empty when unset).
struct TikTokSettings {
  std::string appStoreId;
  std::string tiktokAppId;
  std::string accessToken;

  static TikTokSettings fromEnvironment();
};

}  // namespace platform::ads
