/*
 * Names the four screen orientations and maps each one to the string the host reads.
 */
#pragma once

#include <string_view>

namespace tk {

enum class DeviceOrientation { portraitUp, landscapeLeft, portraitDown, landscapeRight };

// "DeviceOrientation.portraitUp" and so on, as the host reads them.
constexpr std::string_view deviceOrientationName(DeviceOrientation orientation) {
  switch (orientation) {
    case DeviceOrientation::portraitUp:
      return "DeviceOrientation.portraitUp";
    case DeviceOrientation::landscapeLeft:
      return "DeviceOrientation.landscapeLeft";
    case DeviceOrientation::portraitDown:
      return "DeviceOrientation.portraitDown";
    case DeviceOrientation::landscapeRight:
      return "DeviceOrientation.landscapeRight";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer. The switch
  // has no default, so compilers can warn about an enumerator it misses.
  return "DeviceOrientation.portraitUp";
}

}  // namespace tk
