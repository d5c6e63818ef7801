/*
 * Builds the TikTok settings from three environment variables, without checking that they are
 * filled.
 */
#include "platform/ads/tiktok_settings.hpp"

#include <cstdlib>

namespace platform::ads {

namespace {
std::string tiktokSetting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}
}  // namespace

TikTokSettings TikTokSettings::fromEnvironment() {
  // Filled by position: this order must match the order of the struct's fields.
  return {tiktokSetting("QUORVEL_APP_STORE_ID"), tiktokSetting("QUORVEL_TIKTOK_APP_ID"),
          tiktokSetting("QUORVEL_TIKTOK_ACCESS_TOKEN")};
}

}  // namespace platform::ads
