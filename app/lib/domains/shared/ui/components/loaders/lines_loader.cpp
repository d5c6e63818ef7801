/*
 * Turns a list of bar sizes into a column of rounded boxes under one shimmer, so a single sweep
 * crosses the whole group instead of one running per bar.
 */
#include "app/lib/domains/shared/ui/components/loaders/lines_loader.hpp"

#include <chrono>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

tk::WidgetPtr LinesLoader::build(tk::BuildContext& context) const {
  const auto& o = _options;
  tk::WidgetList bars;
  bars.reserve(o.items.size());
  // White bars: the shimmer paints over whatever they cover.
  for (const auto& item : o.items) {
    // The gap is a bottom margin of the bar itself: heights 16 and 12 with margins 8 and 0 give a
    // column 36 high.
    bars.push_back(tk::Box({.width = item.width,
                            .height = item.height,
                            .margin = tk::EdgeInsets::only(0, 0, 0, item.bottomMargin),
                            .color = tk::colors::white,
                            .borderRadius = tk::BorderRadius::circular(item.radius)}));
  }
  // The two colours fall back separately, so a caller may override one and keep the theme's other.
  return tk::Shimmer(
      {
          .baseColor = o.baseColor.value_or(CustomTokens::layoutSurfaceModerate(context)),
          .highlightColor = o.highlightColor.value_or(CustomTokens::layoutSurfaceNormal(context)),
          .period = std::chrono::milliseconds(1500),
      },
      tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::start, .mainAxisSize = tk::MainAxisSize::min},
                 std::move(bars)));
}

}  // namespace quorvel
