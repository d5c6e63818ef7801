#pragma once

namespace tk {
class BuildContext;
}

namespace quorvel {

class PaddingConstants {
 public:
  PaddingConstants() = delete;

  // The bottom safe area (the home indicator) plus 20: what a screen leaves
  // under its last control.
  static double bottomComputedSafeArea(tk::BuildContext& context);
};

}  // namespace quorvel
