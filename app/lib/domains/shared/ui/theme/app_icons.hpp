#pragma once

#include "toolkit/ui/rendering/icon_set.hpp"

namespace quorvel {

// The design system's icons by the names components give `tk::Icon`, each an
// outline drawing of the staged tabler set. The app installs the set on its
// render pipeline.
class AppIcons {
 public:
  AppIcons() = delete;

  static tk::IconSet set();
};

}  // namespace quorvel
