#pragma once

#include "toolkit/ui/painting/alignment.hpp"
#include "toolkit/ui/painting/decoration.hpp"

namespace quorvel {

class CustomGradients {
 public:
  CustomGradients() = delete;

  // `gradient`'s colours between new ends: one predefined gradient (usually
  // left to right) turned top to bottom or diagonal. Stops, tile mode and
  // transform are not carried over (evenly spread, clamped, untransformed).
  static tk::LinearGradient customAlignment(const tk::LinearGradient& gradient, tk::Alignment begin,
                                            tk::Alignment end);
};

}  // namespace quorvel
