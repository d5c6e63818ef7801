#include "app/lib/domains/shared/ui/theme/app_icons.hpp"

#include <string>
#include <utility>

#include "app/lib/domains/shared/constants/asset_entry.hpp"
#include "app/lib/domains/shared/constants/custom_images.hpp"

namespace quorvel {

tk::IconSet AppIcons::set() {
  // Staged apart from the image table ("toolkitIcons" of the asset sources).
  const auto staged = [](const char* file) {
    std::string path(assetFolderPath(AssetFolder::icons));
    path += '/';
    path += file;
    return path;
  };
  return tk::IconSet{
      {"wifi_off", staged("wifi_off.svg")},
      // The editor's standard icons: history, image actions, a picture that did not load.
      {"undo", staged("undo.svg")},
      {"redo", staged("redo.svg")},
      {"crop", staged("crop.svg")},
      {"aspect_ratio", staged("aspect_ratio.svg")},
      {"broken_image", staged("broken_image.svg")},
      // tabler's "refresh", already staged for the restart button.
      {"sync", CustomImages::iconRestart()},
      // The names the in-app messages of the engagement SDK ask for.
      {"xmark", CustomImages::iconClose()},
      {"xmark.circle.fill", CustomImages::sheetContentEditionCraftClose()},
  };
}

}  // namespace quorvel
