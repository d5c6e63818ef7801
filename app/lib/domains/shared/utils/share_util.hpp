#pragma once

#include "toolkit/ui/painting/geometry.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

class ShareUtil {
 public:
  ShareUtil() = delete;

  // Where the share sheet points: the box of what `context` shows, in the
  // view's coordinates, once it is laid out with a size; otherwise a 1 × 1
  // square at the centre of the screen (at (0.5, 0.5) without a screen).
  static tk::Rect shareOrigin(tk::BuildContext& context);
};

}  // namespace quorvel
