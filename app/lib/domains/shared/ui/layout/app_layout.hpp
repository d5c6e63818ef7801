#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "toolkit/async/future.hpp"
#include "toolkit/channels/device_orientation.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace tk {
class BuildContext;
}  // namespace tk

namespace quorvel {

// A display as the platform reports it at start-up.
struct AppDisplay {
  tk::Size physicalSize;
  double devicePixelRatio = 1;
};

// The page geometry shared by phones and tablets: one column of at most 674
// logical pixels for pages and bottom sheets, and the orientations allowed.
class AppLayout {
 public:
  AppLayout() = delete;

  static constexpr double kPageColumnWidth = 674;
  static constexpr double kTabletShortestSide = 600;

  // The screen width, at most 674.
  static double columnWidth(tk::BuildContext& context);
  // `theme` with modal bottom sheets bounded to the page column.
  static tk::ThemeData bottomSheetTheme(tk::ThemeData theme);

  // The shorter side is at least 600 (600 itself counts as a tablet).
  static bool isTabletSize(tk::Size logicalSize);
  // Every orientation on a tablet, portrait up and down on a phone, judged by
  // the first display; nothing when there is no display.
  static std::optional<std::vector<tk::DeviceOrientation>> preferredOrientationsFor(
      const std::vector<AppDisplay>& displays);
  // Asks the system for those orientations through `setPreferredOrientations`
  // (the system chrome's call); with no display asks nothing.
  using OrientationSetter = std::function<tk::Future<void>(const std::vector<tk::DeviceOrientation>&)>;
  static tk::Future<void> applyPreferredOrientations(const std::vector<AppDisplay>& displays,
                                                     const OrientationSetter& setPreferredOrientations);
};

}  // namespace quorvel
