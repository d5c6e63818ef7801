/*
 * Sets a child between two drawn branches, the right one a mirror image of the left. Each branch
 * is a curved stem with five pairs of leaves. The painter scales the stem to its canvas, asks
 * LaurelStem for the point and direction at fixed shares of the stem's length, and draws a leaf to
 * each side there. Stroke width and leaf size are fixed numbers and do not scale with the canvas.
 */
#include "app/lib/domains/shared/ui/layout/laurel_wreath.hpp"

#include <array>
#include <cmath>
#include <memory>
#include <numbers>

#include "app/lib/domains/shared/ui/theme/custom_tokens.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/custom_paint.hpp"
#include "toolkit/ui/widgets/flex.hpp"

namespace quorvel {

namespace {

// The stem is a quadratic curve; leaves sit at shares of its arc length.
struct LaurelStem {
  tk::Offset start, control, end;

  tk::Offset at(double t) const {
    const double u = 1 - t;
    return start * (u * u) + control * (2 * u * t) + end * (t * t);
  }
  // The derivative of at(). Its length varies along the curve; paint uses just its direction.
  tk::Offset tangent(double t) const { return (control - start) * (2 * (1 - t)) + (end - control) * (2 * t); }

  // The curve parameter at `share` of the arc length, from a fine polyline.
  double parameterAtShare(double share) const {
    constexpr int kSteps = 256;
    // lengths[i] is the polyline's length from the start to step i, so lengths[0] must be 0 and
    // the values never fall.
    std::array<double, kSteps + 1> lengths{};
    tk::Offset previous = start;
    for (int i = 1; i <= kSteps; ++i) {
      const tk::Offset p = at(static_cast<double>(i) / kSteps);
      const tk::Offset d = p - previous;
      lengths[i] = lengths[i - 1] + std::hypot(d.dx, d.dy);
      previous = p;
    }
    const double target = share * lengths[kSteps];
    for (int i = 1; i <= kSteps; ++i) {
      // Finds the first step that reaches the target, then interpolates within it. If lengths[100]
      // is 49.8, lengths[101] is 50.2 and the target is 50, f is 0.5 and the result 100.5 / 256,
      // about 0.393.
      if (lengths[i] < target) continue;
      const double piece = lengths[i] - lengths[i - 1];
      // A piece of length zero, as on a stem shrunk to a point, would otherwise divide by zero.
      const double f = piece > 0 ? (target - lengths[i - 1]) / piece : 0;
      return (i - 1 + f) / kSteps;
    }
    // Reached when the target exceeds the whole length, as with a share above 1.
    return 1;
  }
};

class LaurelBranchPainter final : public tk::CustomPainter {
 public:
  LaurelBranchPainter(tk::Color color, bool mirrored) : _color(color), _mirrored(mirrored) {}

  void paint(tk::Canvas& canvas, tk::Size size) const override {
    const double w = size.width, h = size.height;
    canvas.save();
    // Together these map x to w - x, so the code below draws both branches with the same
    // coordinates. The translation must come first.
    if (_mirrored) {
      canvas.translate(w, 0);
      canvas.scale(-1, 1);
    }
    // Runs from the bottom to near the top, bulging towards x = 0, the outer side of the left
    // branch.
    const LaurelStem stem{{0.75 * w, h}, {0, 0.55 * h}, {0.7 * w, 0.04 * h}};
    // The quadratic as the cubic with the same curve.
    tk::Path path;
    path.moveTo(stem.start)
        .cubicTo(stem.start + (stem.control - stem.start) * (2.0 / 3), stem.end + (stem.control - stem.end) * (2.0 / 3),
                 stem.end);
    canvas.drawPath(path, {.color = _color,
                           .style = tk::PaintingStyle::stroke,
                           .strokeWidth = 1.6,
                           .strokeCap = tk::StrokeCap::round});
    // Equal steps of 0.18 along the length. Equal steps of t would space the leaves unevenly,
    // because the point moves at a varying speed along the curve.
    for (double share : {0.15, 0.33, 0.51, 0.69, 0.87}) {
      const double t = stem.parameterAtShare(share);
      const tk::Offset point = stem.at(t);
      const tk::Offset tangent = stem.tangent(t);
      const double angle = std::atan2(tangent.dy, tangent.dx);
      for (double side : {-1.0, 1.0}) {
        canvas.save();
        canvas.translate(point.dx, point.dy);
        // Turns the leaf 36 degrees from the tangent, the opposite way for each side; both leaves
        // of a pair then lean forward along the stem.
        canvas.rotate(angle + side * std::numbers::pi / 5);
        // The oval spans y from 0 to 9 for side -1 and from -9 to 0 for side 1, so one tip rests
        // on the stem point in both cases.
        canvas.drawOval({-2.1, -4.5 * side - 4.5, 4.2, 9}, {.color = _color});
        canvas.restore();
      }
    }
    canvas.restore();
  }

  bool shouldRepaint(const tk::CustomPainter& old) const override {
    // The cast relies on the old painter being a LaurelBranchPainter too.
    const auto& o = static_cast<const LaurelBranchPainter&>(old);
    return o._color != _color || o._mirrored != _mirrored;
  }

 private:
  tk::Color _color;
  bool _mirrored;
};

tk::WidgetPtr laurelBranch(tk::Color color, bool mirrored) {
  // Used for both the box and the painter, so the canvas matches the space the branch takes.
  const tk::Size size{LaurelWreath::kBranchWidth, LaurelWreath::kBranchHeight};
  auto painter = std::make_shared<LaurelBranchPainter>(color, mirrored);
  return tk::SizedBox({size.width, size.height}, tk::CustomPaint({.painter = std::move(painter), .size = size}));
}

}  // namespace

tk::WidgetPtr LaurelWreath::build(tk::BuildContext& context) const {
  const tk::Color color = _options.color ? *_options.color : CustomTokens::textLow(context);
  // Only the child is flexible: in a tight row it gives way while the branches and gaps keep their
  // widths.
  return tk::Row({.crossAxisAlignment = tk::CrossAxisAlignment::center, .mainAxisSize = tk::MainAxisSize::min},
                 {
                     laurelBranch(color, false),
                     tk::SizedBox({.width = kGap}),
                     tk::Flexible({}, _child),
                     tk::SizedBox({.width = kGap}),
                     laurelBranch(color, true),
                 });
}

}  // namespace quorvel
