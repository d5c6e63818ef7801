#pragma once

#include "toolkit/async/future.hpp"
#include "toolkit/ui/animation/curves.hpp"
#include "toolkit/ui/duration.hpp"

namespace tk {

class BuildContext;

struct EnsureVisibleOptions {
  // Where the box ends up along each view's axis: 0 at the leading edge, 0.5
  // centred, 1 at the trailing edge.
  double alignment = 0;
  Duration duration{0};  // none: jumps
  Curve curve = Curves::ease;
};

// What every scroll view offers to code that holds no controller.
class Scrollable {
 public:
  // Scrolls each scroll view around `context`, innermost first, so that the
  // box of `context`'s widget shows at `alignment` (as far as each view's
  // extent allows), from the last frame's layout. Completes when every view
  // has arrived.
  static Future<void> ensureVisible(BuildContext& context, EnsureVisibleOptions options = {});
};

}  // namespace tk
