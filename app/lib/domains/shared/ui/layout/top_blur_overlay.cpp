/*
 * Stacks equal-height strips in a column, each with a weaker backdrop blur than the one above,
 * which approximates a smooth gradient of blur. The strips divide the whole overlay height, so a
 * taller top inset makes each one taller.
 */
#include "app/lib/domains/shared/ui/layout/top_blur_overlay.hpp"

#include <algorithm>

#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/flex.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/pointer.hpp"
#include "toolkit/ui/widgets/stack.hpp"

namespace quorvel {

double TopBlurOverlay::heightFor(double topInset) { return std::max(topInset + 15, 50.0); }

// Sigmas for indices 0 to 5 are 14, 8.96, 5.04, 2.24, 0.56 and 0.5, the last raised from 0 by the
// clamp. The divisor 5 is kBands - 1 and must change with it.
double TopBlurOverlay::bandSigma(int index) {
  const double fade = 1 - index / 5.0;
  return std::clamp(14 * fade * fade, 0.5, 14.0);
}

tk::WidgetPtr TopBlurOverlay::build(tk::BuildContext& context) const {
  const double height = heightFor(tk::MediaQuery::paddingOf(context).top);
  const double band = height / kBands;
  tk::WidgetList bands;
  for (int i = 0; i < kBands; ++i) {
    const double sigma = bandSigma(i);
    // Each band blurs only what lies behind its own strip.
    bands.push_back(tk::ClipRect(tk::BackdropBlur({sigma, sigma}, tk::SizedBox({.height = band}))));
  }
  return tk::Positioned({.left = 0.0, .top = 0.0, .right = 0.0, .height = height},
                        tk::IgnorePointer(tk::Column({.crossAxisAlignment = tk::CrossAxisAlignment::stretch},
                                                     std::move(bands))));
}

}  // namespace quorvel
