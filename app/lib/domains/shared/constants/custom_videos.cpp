/*
 * Builds the bundle path on the first call and lists its accessor in a constant table.
 */
#include "app/lib/domains/shared/constants/custom_videos.hpp"

#include <array>
#include <string_view>

namespace quorvel {

const std::string& CustomVideos::logoAnimated() {
  static const std::string path = std::string(assetFolderPath(AssetFolder::videos)) + "/logo_animated.mp4";
  return path;
}

std::span<const AssetEntry> CustomVideos::entries() {
  // Static storage keeps the returned span valid; holding the function's address lets the table be
  // `constexpr`.
  static constexpr std::array kEntries{AssetEntry{"logoAnimated", AssetFolder::videos, &CustomVideos::logoAnimated}};
  return kEntries;
}

}  // namespace quorvel
