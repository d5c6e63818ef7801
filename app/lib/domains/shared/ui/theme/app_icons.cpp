#include "app/lib/domains/shared/ui/theme/app_icons.hpp"

#include <string>
#include <utility>

#include "app/lib/domains/shared/constants/asset_entry.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"

namespace quorvel {

tk::IconSet AppIcons::set() {
  // Staged apart from the image table ("toolkitIcons" of the asset sources).
  std::string wifiOff(assetFolderPath(AssetFolder::icons));
  wifiOff += "/wifi_off.svg";
  return tk::IconSet{
      {"wifi_off", std::move(wifiOff)},
      // tabler's "refresh", already staged for the restart button.
      {"sync", CustomImages::iconRestart()},
      // The names the in-app messages of the engagement SDK ask for.
      {"xmark", CustomImages::iconClose()},
      {"xmark.circle.fill", CustomImages::sheetContentEditionCraftClose()},
  };
}

}  // namespace quorvel
