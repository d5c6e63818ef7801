// Layout and paint of the leaf primitives (progress, controls, pictures, icons,
// the error box) and of the page frames (safe areas, the scaffold).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/ui/rendering/image_slot.hpp"
#include "toolkit/ui/rendering/layout_helpers.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/widgets_binding.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/widgets/controls.hpp"
#include "toolkit/ui/widgets/image.hpp"
#include "toolkit/ui/widgets/progress.hpp"
#include "toolkit/ui/widgets/safe_area.hpp"
#include "toolkit/ui/widgets/scaffold.hpp"

namespace tk {

namespace {

constexpr Color kAccent{0xFF2962FF};
constexpr Color kTrack{0x33000000};

// A box of `preferred` size, or of the one fixed side given, within the constraints.
Size fixedOr(const BoxConstraints& c, std::optional<double> w, std::optional<double> h, Size preferred) {
  Size s = preferred;
  if (w) s.width = *w;
  if (h) s.height = *h;
  // With one side fixed, the other follows the preferred proportions: width 100 for a 400 by 200
  // picture gives height 50. A preferred width of zero would divide by zero, so the height then
  // stays as preferred.
  if (w && !h && preferred.width > 0) s.height = *w * preferred.height / preferred.width;
  if (h && !w && preferred.height > 0) s.width = *h * preferred.width / preferred.height;
  // Constraints are applied last and win over the requested sides, even where that breaks the
  // proportions.
  return c.constrain(s);
}

// Angles are in radians.
Path arc(Offset center, double radius, double start, double sweep) {
  Path p;
  p.arcTo(Rect::fromCircle(center, radius), start, sweep, true);
  return p;
}

}  // namespace

Size CircularProgressIndicator::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  return constraints.constrain({36, 36});
}

void CircularProgressIndicator::paint(PaintContext& context) const {
  const auto& o = options();
  const Size s = context.size();
  // Half the stroke lies outside the path, so the radius shrinks by that much to keep the ring
  // inside the box: a 36 box with stroke 4 gives 16.
  const double r = std::max(0.0, std::min(s.width, s.height) / 2 - o.strokeWidth / 2);
  const Offset c = s.center();
  const Stroke stroke{.width = o.strokeWidth, .cap = o.roundCap ? StrokeCap::round : StrokeCap::butt};
  if (o.backgroundColor) context.add(DrawPath{arc(c, r, 0, 2 * std::numbers::pi), solid(*o.backgroundColor), stroke});
  // Without a value a fixed quarter turn is drawn. Starting at -pi/2 puts the beginning of the arc
  // at the top.
  const double sweep = o.value ? std::clamp(*o.value, 0.0, 1.0) * 2 * std::numbers::pi : std::numbers::pi / 2;
  // A zero sweep is skipped, so a round cap cannot leave a dot at 0 progress.
  if (sweep > 0) context.add(DrawPath{arc(c, r, -std::numbers::pi / 2, sweep), solid(o.color.value_or(kAccent)), stroke});
}

Size LinearProgressIndicator::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  // An unbounded width cannot be filled, so it asks for 0 and gets the minimum width of the
  // constraints.
  return constraints.constrain({constraints.hasBoundedWidth() ? constraints.maxWidth : 0, options().minHeight});
}

void LinearProgressIndicator::paint(PaintContext& context) const {
  const auto& o = options();
  const Size s = context.size();
  context.add(DrawRRect{{{0, 0, s.width, s.height}, o.borderRadius}, solid(o.backgroundColor.value_or(kTrack))});
  // Unknown progress shows as a fixed 30% bar.
  const double fraction = o.value ? std::clamp(*o.value, 0.0, 1.0) : 0.3;
  if (fraction > 0) {
    context.add(DrawRRect{{{0, 0, s.width * fraction, s.height}, o.borderRadius}, solid(o.color.value_or(kAccent))});
  }
}

Size ActivityIndicator::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  const double d = options().radius * 2;
  return constraints.constrain({d, d});
}

void ActivityIndicator::paint(PaintContext& context) const {
  const Size s = context.size();
  const Offset c = s.center();
  const double r = std::min(s.width, s.height) / 2;
  const Color color = options().color.value_or(Color(0xFF8E8E93));
  // Eight spokes stand 45 degrees apart and grow more opaque in turn, from alpha 31 for the first
  // to 255 for the last.
  for (int i = 0; i < 8; ++i) {
    const double a = i * std::numbers::pi / 4;
    const Offset dir{std::cos(a), std::sin(a)};
    const int alpha = 255 * (i + 1) / 8;
    // Spokes run from 45% to 90% of the radius. With r = 10 that is 4.5 to 9 at width 2, and the
    // round cap adds the last 1 to reach the edge.
    context.add(DrawLine{c + dir * (r * 0.45), c + dir * (r * 0.9), color.withAlpha(alpha),
                         Stroke{.width = std::max(1.0, r / 5), .cap = StrokeCap::round}});
  }
}

Size Slider::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  const double height = options().showThumb ? 40 : std::max(0.0, options().trackHeight);
  return constraints.constrain({constraints.hasBoundedWidth() ? constraints.maxWidth : 144, height});
}

void Slider::paint(PaintContext& context) const {
  const auto& o = options();
  const Size s = context.size();
  // The inset equals the thumb's radius, so the thumb stays within the width at both ends of the
  // track.
  const double inset = o.showThumb ? 10.0 : 0.0, y = s.height / 2;
  const double h = std::max(0.0, o.trackHeight);
  const double span = std::max(0.0, s.width - 2 * inset);
  // An empty or reversed range gives 0 instead of a division by zero. For a range of 0 to 100, a
  // normalized value of 25 on a width of 220 gives a span of 200 and x = 60.
  const double t = o.max > o.min ? (normalize(o.value) - o.min) / (o.max - o.min) : 0;
  const double x = inset + span * t;
  const BorderRadius radius = BorderRadius::circular(h / 2);
  context.add(DrawRRect{{{inset, y - h / 2, span, h}, radius}, solid(o.inactiveColor.value_or(kTrack))});
  // Painted over the full track, from its left end to the thumb's centre.
  context.add(DrawRRect{{{inset, y - h / 2, x - inset, h}, radius}, solid(o.activeColor.value_or(kAccent))});
  if (!o.showThumb) return;
  const double thumb = inset;
  // The shadow goes first so that the thumb covers its middle.
  context.add(DrawShadow{{Rect::fromCircle({x, y}, thumb), BorderRadius::circular(thumb)}, Color(0x40000000), {0, 1}, 3, 0, false});
  context.add(DrawRRect{{Rect::fromCircle({x, y}, thumb), BorderRadius::circular(thumb)},
                        solid(o.thumbColor.value_or(Color(0xFFFFFFFF)))});
}

Size Switch::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  return constraints.constrain({51, 31});
}

void Switch::paint(PaintContext& context) const {
  const auto& o = options();
  const Size s = context.size();
  // activeColor is the fallback for the track, not the thumb, which is white whenever the switch
  // is on.
  const Color track = o.value ? o.activeTrackColor.value_or(o.activeColor.value_or(Color(0xFF34C759)))
                              : o.inactiveTrackColor.value_or(Color(0xFFE9E9EA));
  // The knob keeps a margin of 2 on each side. At 51 by 31 it is 27 across and moves from x = 2
  // when off to x = 22 when on.
  const double h = s.height, d = h - 4;
  context.add(DrawRRect{{{0, 0, s.width, h}, BorderRadius::circular(h / 2)}, solid(track)});
  const double x = o.value ? s.width - 2 - d : 2.0;
  const Color thumb = o.value ? Color(0xFFFFFFFF) : o.inactiveThumbColor.value_or(Color(0xFFFFFFFF));
  const RRect knob{{x, 2, d, d}, BorderRadius::circular(d / 2)};
  context.add(DrawShadow{knob, Color(0x33000000), {0, 2}, 4, 0, false});
  context.add(DrawRRect{knob, solid(thumb)});
}

namespace {
void paintImage(PaintContext& context, std::shared_ptr<const ImageData> image, Rect box, BoxFit fit,
                Alignment alignment, double opacity, std::optional<Color> tint) {
  // The image is dereferenced here, so callers check for null first. The rectangles must also be
  // worked out before the pointer is moved into the draw command.
  const auto rects = layout::fitRects(fit, alignment, image->naturalSize, box);
  if (rects.dst.width <= 0 || rects.dst.height <= 0 || opacity <= 0) return;
  context.add(DrawImage{std::move(image), rects.src, rects.dst, opacity, tint, BlendMode::srcOver});
}
}  // namespace

Size RawImage::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const auto& look = options().look;
  // Until decoded data exists the natural size is zero, so a side the caller leaves open collapses
  // to the minimum of the constraints. Giving both width and height keeps the layout steady when
  // the picture arrives.
  const Size natural = options().data ? options().data->naturalSize : Size{};
  const Size s = fixedOr(constraints, look.width, look.height, natural);
  for (std::size_t i = 0; i < context.childCount(); ++i) {
    // Tight constraints make the placeholder cover exactly the area of the image.
    context.layoutChild(i, BoxConstraints::tight(s));
    context.positionChild(i, {});
  }
  return s;
}

void RawImage::paint(PaintContext& context) const {
  const auto& o = options();
  // Loaded status alone is not enough: without decoded data no picture is drawn and only the
  // children are painted.
  if (o.data && o.status == ImageStatus::loaded) {
    const Size s = context.size();
    paintImage(context, o.data, {0, 0, s.width, s.height}, o.look.fit.value_or(BoxFit::scaleDown), o.look.alignment,
               o.look.opacity, o.look.color);
  }
  context.paintChildren();
}

Size SvgPicture::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const auto& o = options().options;
  // The drawing is resolved during layout because its natural size fills in the sides the options
  // omit. Paint resolves it again by the same asset path.
  const auto data = ImageSlot::resolve(context.self(), context.pipeline(), options().asset);
  return fixedOr(constraints, o.width, o.height, data ? data->naturalSize : Size{});
}

namespace {
// A vector drawing of the image cache fitted into `box`; the tint replaces its colours.
void paintSvgAsset(PaintContext& context, const std::string& asset, Rect box, BoxFit fit, Alignment alignment,
                   std::optional<Color> tint) {
  // A drawing that does not resolve paints nothing, while the node keeps the size layout gave it.
  if (auto data = ImageSlot::resolve(context.self(), context.self().binding().pipeline(), asset)) {
    paintImage(context, std::move(data), box, fit, alignment, 1, tint);
  }
}

constexpr double kDefaultIconSize = 24;
}  // namespace

void SvgPicture::paint(PaintContext& context) const {
  const auto& o = options().options;
  const Size s = context.size();
  paintSvgAsset(context, options().asset, {0, 0, s.width, s.height}, o.fit, o.alignment, o.color);
}

Size Icon::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  const double size = options().options.size.value_or(kDefaultIconSize);
  return constraints.constrain({size, size});
}

// The set's drawing of the name, at the icon's size in the middle of the node
// (which tight constraints may have made larger).
void Icon::paint(PaintContext& context) const {
  const std::string* asset = context.self().binding().pipeline().iconAsset(name());
  if (asset == nullptr) return;
  const Size s = context.size();
  // The icon never grows beyond its own size but shrinks to fit: 24 in a 48 by 48 node is drawn at
  // (12, 12), while a 16 by 20 node reduces it to 16.
  const double size = std::min({options().options.size.value_or(kDefaultIconSize), s.width, s.height});
  const Rect box{(s.width - size) / 2, (s.height - size) / 2, size, size};
  paintSvgAsset(context, *asset, box, BoxFit::contain, Alignment::center(), options().options.color);
}

Size AnimatedImage::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  // No natural size is known here, so giving only a width leaves the height at 0 before the
  // constraints apply.
  return fixedOr(constraints, options().width, options().height, {});
}

Size SafeAreaPadding::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  return layout::layoutPadded(context, constraints, options());
}

// The page fills its space; the bar sits at the bottom; the body ends above the
// bar (unless it runs under it) and above the keyboard.
Size ScaffoldLayout::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  const auto& o = options();
  const Size size = constraints.constrain(layout::expandWithin(constraints));
  double bar = 0;
  // The bar is laid out before the body because its measured height decides how much room the body
  // gets. It must take the full width but may choose its height.
  if (o.hasBottomBar && context.childCount() > 1) {
    bar = context.layoutChild(1, BoxConstraints{size.width, size.width, 0, size.height}).height;
    context.positionChild(1, {0, size.height - bar});
  }
  if (context.childCount() > 0) {
    // The larger of the two is taken, not the sum, because the keyboard inset and the bar both
    // count from the bottom edge. On a page 800 high with a bar of 56, the body gets 744, or 500
    // with an inset of 300. With extendBody and no inset it gets all 800.
    const double bottom = std::max(o.bottomInset, o.extendBody ? 0.0 : bar);
    // The clamp keeps the body's height from going negative when the inset exceeds the page.
    context.layoutChild(0, BoxConstraints::tight({size.width, std::max(0.0, size.height - bottom)}));
    context.positionChild(0, {});
  }
  return size;
}

void ScaffoldLayout::paint(PaintContext& context) const {
  const Size s = context.size();
  // The background must come before the children or it would cover them.
  context.add(DrawRect{{0, 0, s.width, s.height}, solid(options().backgroundColor)});
  context.paintChildren();
}

Size ErrorWidget::performLayout(LayoutContext&, const BoxConstraints& constraints) const {
  return constraints.constrain(layout::expandWithin(constraints));
}

// Only the fill is drawn; the message does not appear on screen through this method.
void ErrorWidget::paint(PaintContext& context) const {
  const Size s = context.size();
  context.add(DrawRect{{0, 0, s.width, s.height}, solid(Color(0xFFB00020))});
}

}  // namespace tk
