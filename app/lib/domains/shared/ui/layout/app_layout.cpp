/*
 * Answers layout questions from sizes alone: how wide a page column may be, whether a screen
 * counts as a tablet, and which orientations follow from that.
 */
#include "app/lib/domains/shared/ui/layout/app_layout.hpp"

#include <algorithm>
#include <utility>

#include "toolkit/ui/widgets/media_query.hpp"

namespace quorvel {

double AppLayout::columnWidth(tk::BuildContext& context) {
  return std::min(tk::MediaQuery::sizeOf(context).width, kPageColumnWidth);
}

// Works on its own copy of the theme, which it returns; the caller must use the result.
tk::ThemeData AppLayout::bottomSheetTheme(tk::ThemeData theme) {
  theme.bottomSheetMaxWidth = kPageColumnWidth;
  return theme;
}

// Taking the shorter side gives the same answer however the device is turned.
bool AppLayout::isTabletSize(tk::Size logicalSize) {
  return std::min(logicalSize.width, logicalSize.height) >= kTabletShortestSide;
}

std::optional<std::vector<tk::DeviceOrientation>> AppLayout::preferredOrientationsFor(
    const std::vector<AppDisplay>& displays) {
  if (displays.empty()) return std::nullopt;
  const AppDisplay& first = displays.front();
  // A zero, negative or NaN ratio counts as 1, which avoids a division by zero. For example, 1620
  // × 2160 at ratio 2 is 810 × 1080, a tablet; 1080 × 2400 at 3 is 360 × 800, a phone.
  const double ratio = first.devicePixelRatio > 0 ? first.devicePixelRatio : 1;
  const tk::Size logical{first.physicalSize.width / ratio, first.physicalSize.height / ratio};
  using O = tk::DeviceOrientation;
  if (isTabletSize(logical)) return std::vector{O::portraitUp, O::landscapeLeft, O::portraitDown, O::landscapeRight};
  return std::vector{O::portraitUp, O::portraitDown};
}

tk::Future<void> AppLayout::applyPreferredOrientations(const std::vector<AppDisplay>& displays,
                                                       const OrientationSetter& setPreferredOrientations) {
  // This local lives in the coroutine frame, so the list handed to the setter by reference stays
  // valid during the await.
  const auto orientations = preferredOrientationsFor(displays);
  if (!orientations) co_return;
  co_await setPreferredOrientations(*orientations);
}

}  // namespace quorvel
