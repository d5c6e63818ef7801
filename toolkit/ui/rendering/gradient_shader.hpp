#pragma once

#include "toolkit/paint/display_list.hpp"
#include "toolkit/ui/painting/decoration.hpp"

namespace tk {

// A linear gradient laid over `bounds`: its alignments become points of the
// box, and its transform (about the box's centre) is folded into them. An
// affine image of a linear gradient is again a linear gradient: with A the
// linear part of the inverse transform and d = to - from, the colour at p
// depends on (p - T(from)) . (A^T d) / |d|^2, so the new line starts at T(from)
// and runs along n = A^T d / |d|^2 for a length 1 / |n|.
inline Shader linearGradientShader(const LinearGradient& g, Rect bounds) {
  auto at = [&](Alignment a) {
    return Offset{bounds.left + (a.x + 1) / 2 * bounds.width, bounds.top + (a.y + 1) / 2 * bounds.height};
  };
  Offset from = at(g.begin), to = at(g.end);
  if (g.transform && !g.transform->isIdentity()) {
    const Offset c = bounds.center();
    const Matrix t = Matrix::translation(c) * *g.transform * Matrix::translation(-c);
    const auto inverse = t.inverse();
    const Offset d = to - from;
    const double length2 = d.dx * d.dx + d.dy * d.dy;
    if (inverse && length2 > 0) {
      // A^T d, with A = [[xx, xy], [yx, yy]].
      const Offset n{(inverse->xx * d.dx + inverse->yx * d.dy) / length2,
                     (inverse->xy * d.dx + inverse->yy * d.dy) / length2};
      const double n2 = n.dx * n.dx + n.dy * n.dy;
      if (n2 > 0) {
        from = t.apply(from);
        to = from + n * (1 / n2);
      }
    }
  }
  return Shader{.kind = Shader::Kind::linear,
                .from = from,
                .to = to,
                .colors = g.colors,
                .stops = g.stops,
                .tileMode = g.tileMode};
}

}  // namespace tk
