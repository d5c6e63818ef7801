#pragma once

#include <string_view>

namespace tk {

// The names of the channels between the toolkit and its host.
struct SystemChannels {
  // Haptics, clipboard, orientations, system bars.
  static constexpr std::string_view platform = "tk/platform";
  // The software keyboard.
  static constexpr std::string_view textInput = "tk/textinput";
  // Creation and disposal of native views.
  static constexpr std::string_view platformViews = "tk/platform_views";
};

}  // namespace tk
