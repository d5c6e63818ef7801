// Layout and paint of formulas through the pipeline's maths typesetter.
#include "toolkit/ui/widgets/math.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include "toolkit/async/spawn.hpp"
#include "toolkit/text/text_measurer.hpp"
#include "toolkit/ui/math_typesetter.hpp"
#include "toolkit/ui/painting/props_json.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/rendering/render_pipeline.hpp"
#include "toolkit/ui/rendering/resolve_text_style.hpp"
#include "toolkit/ui/widgets/media_query.hpp"
#include "toolkit/ui/widgets/text.hpp"

namespace tk {

namespace {

// Kept on the render node between layouts: `performLayout` fills it, a late answer may update it,
// and `paint` and `computeIntrinsic` read it.
struct MathSlot final : LayoutState {
  MathRequest request;
  bool asked = false;
  MathStatus status = MathStatus::empty;
  std::optional<TypesetMath> result;
  std::shared_ptr<const TextLayout> fallback;  // the source as text, when failed
  double formulaTop = 0;                       // where the formula's box starts in the node
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // dies with the node
};

bool isBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Parameters are taken by value because the coroutine outlives the layout call that spawned it. An
// exception from the typesetter leaves `result` empty, which counts as a failure below.
Future<void> awaitFormula(Future<TypesetMath> pending, std::weak_ptr<bool> alive, RenderObjectElement* node,
                          MathRequest request) {
  std::optional<TypesetMath> result;
  try {
    result = co_await pending;
  } catch (...) {
  }
  // Must come before any use of `node`, a raw pointer that may dangle once the token has expired.
  if (alive.expired()) co_return;
  auto* slot = node->layoutStateOrNull<MathSlot>();
  // The source, size or colour may have changed while this answer was on its way; an outdated one
  // is dropped so that it can't overwrite the newer request's state.
  if (slot == nullptr || !(slot->request == request)) co_return;
  slot->status = result && result->image ? MathStatus::typeset : MathStatus::failed;
  slot->result = std::move(result);
  // The answer can change the node's size, so a repaint alone would not do.
  node->markNeedsLayout();
}

// Asks the typesetter once per request; an answer at hand is taken at once.
void resolveFormula(MathSlot& slot, RenderObjectElement& node, RenderPipeline& pipeline, const MathRequest& request) {
  // Failures are remembered too: the same request is not sent again on later layouts. `asked`
  // tells a fresh slot from one whose request happens to equal the default.
  if (slot.asked && slot.request == request) return;
  slot.request = request;
  slot.asked = true;
  slot.result.reset();
  slot.fallback.reset();
  auto* typesetter = pipeline.maths();
  if (typesetter == nullptr) {
    slot.status = MathStatus::failed;
    return;
  }
  auto pending = typesetter->typeset(request);
  // Taken within the current layout, so there is no need to mark the node for another one.
  if (pending.isDone()) {
    try {
      slot.result = pending.get();
    } catch (...) {
    }
    slot.status = slot.result && slot.result->image ? MathStatus::typeset : MathStatus::failed;
    return;
  }
  slot.status = MathStatus::pending;
  spawn(awaitFormula(std::move(pending), slot.alive, &node, request));
}

struct LineBox {
  double ascent = 0;
  double descent = 0;
};

// The line a paragraph in `style` would give one line of text.
LineBox lineBoxOf(TextMeasurer& text, const ResolvedTextStyle& style, double textScale) {
  // One short word without a width limit gives a single line. Its descent is what remains below
  // the baseline: a height of 20 with the baseline at 15 gives 15 and 5.
  TextLayoutRequest r;
  r.segments.push_back({"x", style});
  r.textScale = textScale;
  const auto laid = text.layout(r);
  return {laid->firstBaseline, std::max(0.0, laid->size.height - laid->firstBaseline)};
}

}  // namespace

// Values equal to their defaults are left out, so a plain inline formula writes just its source.
void RawMath::writeProps(nlohmann::ordered_json& p) const {
  const auto& o = options();
  p["source"] = o.source;
  if (o.math.display) p["display"] = true;
  if (auto style = props::textStyle(o.math.style); !style.empty()) p["style"] = style;
  if (o.math.scale != 1) p["scale"] = props::number(o.math.scale);
  if (o.math.fallback) p["fallback"] = *o.math.fallback;
  if (o.textScaleFactor != 1) p["textScale"] = props::number(o.textScaleFactor);
}

Size RawMath::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  auto& node = context.self();
  auto& slot = node.layoutState<MathSlot>();
  const auto& o = options();
  if (isBlank(o.source)) {
    // Replacing the slot also drops its `alive` token, so an answer still pending for the former
    // source is ignored.
    slot = MathSlot{};
    return constraints.constrain({0, 0});
  }
  const auto style = resolveTextStyle(ResolvedTextStyle{}, o.math.style);
  // The em combines three factors: a font size of 16, a scale of 1.2 and a text scale of 1.5 ask
  // for 28.8. Size and colour belong to the request, so changing either typesets the formula
  // again.
  resolveFormula(slot, node, context.pipeline(),
          {o.source, o.math.display, style.fontSize * o.math.scale * o.textScaleFactor, style.color});
  slot.formulaTop = 0;

  if (slot.status == MathStatus::failed) {
    // Laid out afresh on each pass because the width limit may differ. `math.scale` is not applied
    // here: the fallback has the size of ordinary text in this style.
    TextLayoutRequest r;
    r.segments.push_back({o.math.fallback.value_or(o.source), style});
    r.maxWidth = constraints.maxWidth;
    r.textScale = o.textScaleFactor;
    slot.fallback = context.text().layout(r);
    return constraints.constrain(slot.fallback->size);
  }
  if (o.math.display) {
    return constraints.constrain(slot.result ? slot.result->size : Size{});
  }
  // Inline: the text's line box, grown evenly above and below as far as the
  // formula needs, keeps the baseline where a centred text line has it.
  const auto line = lineBoxOf(context.text(), style, o.textScaleFactor);
  // While the answer is pending, the formula has no width but already holds the line's height, so
  // the height stays put when a formula that fits the line arrives.
  if (!slot.result) return constraints.constrain({0, line.ascent + line.descent});
  const auto& r = *slot.result;
  const double depth = r.size.height - r.baseline;
  const double extra = std::max({0.0, r.baseline - line.ascent, depth - line.descent});
  slot.formulaTop = line.ascent + extra - r.baseline;
  return constraints.constrain({r.size.width, line.ascent + line.descent + 2 * extra});
}

// Answers from the state left by the last layout and never asks the typesetter, so it gives 0
// before the first layout and while an answer is pending.
double RawMath::computeIntrinsic(IntrinsicContext& context, IntrinsicDimension dimension, double extent) const {
  const auto* slot = context.self().layoutStateOrNull<MathSlot>();
  if (slot == nullptr) return 0;
  const bool width = dimension == IntrinsicDimension::minWidth || dimension == IntrinsicDimension::maxWidth;
  if (slot->status == MathStatus::failed) {
    TextLayoutRequest r;
    r.segments.push_back({options().math.fallback.value_or(options().source),
                          resolveTextStyle(ResolvedTextStyle{}, options().math.style)});
    r.maxWidth = width ? kInfinity : extent;
    r.textScale = options().textScaleFactor;
    const auto laid = context.text().layout(r);
    if (dimension == IntrinsicDimension::minWidth) return laid->minIntrinsicWidth;
    if (dimension == IntrinsicDimension::maxWidth) return laid->maxIntrinsicWidth;
    return laid->size.height;
  }
  if (!slot->result) return 0;
  if (width) return slot->result->size.width;
  // The laid-out height is preferred since an inline node can be taller than its formula, having
  // grown to the line box.
  return context.self().hasSize() ? context.self().size().height : slot->result->size.height;
}

void RawMath::paint(PaintContext& context) const {
  const auto* slot = context.self().layoutStateOrNull<MathSlot>();
  if (slot == nullptr) return;
  const Size s = context.size();
  if (slot->status == MathStatus::typeset && slot->result) {
    const auto& r = *slot->result;
    const Rect dst{0, slot->formulaTop, r.size.width, r.size.height};
    // Constraints can make the node smaller than its content. Half a pixel of overflow is
    // tolerated: in a box 100 wide, a formula of 100.4 is drawn unclipped and one of 100.6 is
    // clipped. Each pushed clip needs its pop.
    const bool clip = dst.right() > s.width + 0.5 || dst.bottom() > s.height + 0.5 || dst.top < -0.5;
    if (clip) context.pushClip(RRect{{0, 0, s.width, s.height}, {}});
    const Size natural = r.image->naturalSize;
    context.add(DrawImage{.image = r.image, .src = {0, 0, natural.width, natural.height}, .dst = dst});
    if (clip) context.pop();
    return;
  }
  if (slot->status == MathStatus::failed && slot->fallback) {
    const auto& laid = *slot->fallback;
    const bool clip = laid.size.width > s.width + 0.5 || laid.size.height > s.height + 0.5;
    if (clip) context.pushClip(RRect{{0, 0, s.width, s.height}, {}});
    for (const auto& run : laid.runs) context.add(DrawText{run});
    for (const auto& d : laid.decorations) {
      context.add(DrawLine{d.from, d.to, d.color, Stroke{.width = d.thickness}});
    }
    if (clip) context.pop();
  }
}

MathStatus RawMath::statusOf(const RenderObjectElement& node) {
  const auto* slot = node.layoutStateOrNull<MathSlot>();
  return slot != nullptr ? slot->status : MathStatus::empty;
}

WidgetPtr Math::build(BuildContext& context) const {
  // Reads just the text scale, so other media changes, such as the keyboard opening, do not
  // rebuild the formula through this call.
  RawMathOptions o{_source, _options, MediaQuery::textScaleFactorOf(context)};
  if (const auto* defaults = DefaultTextStyle::maybeOf(context)) o.math.style = defaults->style().merge(_options.style);
  return RawMath(std::move(o));
}

}  // namespace tk
