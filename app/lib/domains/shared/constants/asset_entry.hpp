#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The folders of the app's asset bundle that the asset tables address.
enum class AssetFolder { images, icons, animations, gifs, videos };

constexpr std::string_view assetFolderPath(AssetFolder folder) {
  switch (folder) {
    case AssetFolder::images:
      return "lib/domains/shared/assets/images";
    case AssetFolder::icons:
      return "lib/domains/shared/assets/images/icons";
    case AssetFolder::animations:
      return "lib/domains/shared/assets/animations";
    case AssetFolder::gifs:
      return "lib/domains/shared/assets/images/gifs";
    case AssetFolder::videos:
      return "lib/domains/shared/assets/videos";
  }
  return {};
}

// One entry of an asset table, for code that walks a whole table (tests, the
// gallery): its name, its folder and the accessor that gives its path.
struct AssetEntry {
  std::string_view name;
  AssetFolder folder;
  const std::string& (*path)();
};

}  // namespace quorvel
