/*
 * Records custom drawing as a flat list of display items placed around a child. CustomPaint::paint
 * gives each painter a Canvas that appends to a vector, then moves the items into the paint
 * context: painter first, then children, then foreground painter. Transforms and clips are pushes
 * that stay open until a matching Pop, so Canvas counts them and closes them on restore or
 * destruction. Comparing options asks the new painters whether they draw differently, which with
 * the size decides between no change, repaint and layout.
 */
#include "toolkit/ui/widgets/custom_paint.hpp"

#include <typeinfo>

#include "toolkit/text/text_measurer.hpp"
#include "toolkit/ui/rendering/gradient_shader.hpp"
#include "toolkit/ui/rendering/paint_context.hpp"
#include "toolkit/ui/widgets_binding.hpp"

#include "toolkit/ui/painting/props_json.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

namespace {
Shader shaderOf(const Paint& p, Rect bounds) {
  if (!p.gradient) return solid(p.color);
  return linearGradientShader(*p.gradient, bounds);
}
}  // namespace

// Closes whatever is still open, so a painter that never calls restore() still leaves the list
// balanced.
Canvas::~Canvas() {
  while (_pushes-- > 0) _items.push_back(Pop{});
}

void Canvas::push(DisplayItem item) {
  _items.push_back(std::move(item));
  ++_pushes;
}

// The blur's push and Pop are added directly, not through push(), so they pair up here and don't
// disturb the count that restore() relies on.
void Canvas::draw(const Path& path, const Paint& paint) {
  const bool blurred = paint.blurSigma > 0;
  if (blurred) _items.push_back(PushBlur{paint.blurSigma, false, path.bounds()});
  std::optional<Stroke> stroke;
  if (paint.style == PaintingStyle::stroke) stroke = Stroke{.width = paint.strokeWidth, .cap = paint.strokeCap};
  _items.push_back(DrawPath{path, shaderOf(paint, path.bounds()), stroke});
  if (blurred) _items.push_back(Pop{});
}

void Canvas::drawLine(Offset p1, Offset p2, const Paint& paint) {
  _items.push_back(DrawLine{p1, p2, paint.color, Stroke{.width = paint.strokeWidth, .cap = paint.strokeCap}});
}
void Canvas::drawRect(Rect rect, const Paint& paint) { draw(Path().addRect(rect), paint); }
void Canvas::drawRRect(Rect rect, double radius, const Paint& paint) {
  draw(Path().addRRect({rect, BorderRadius::circular(radius)}), paint);
}
void Canvas::drawCircle(Offset center, double radius, const Paint& paint) {
  draw(Path().addOval(Rect::fromCircle(center, radius)), paint);
}
void Canvas::drawOval(Rect rect, const Paint& paint) { draw(Path().addOval(rect), paint); }
// With useCenter the path starts at the center and is closed, giving a wedge; without it the arc
// stays open.
void Canvas::drawArc(Rect oval, double startAngle, double sweepAngle, bool useCenter, const Paint& paint) {
  Path path;
  if (useCenter) path.moveTo(oval.center());
  path.arcTo(oval, startAngle, sweepAngle, !useCenter);
  if (useCenter) path.close();
  draw(path, paint);
}
void Canvas::drawPath(const Path& path, const Paint& paint) { draw(path, paint); }
void Canvas::drawText(const std::string& text, Offset at, double fontSize, Color color) {
  if (_text == nullptr) return;
  TextLayoutRequest request;
  request.segments.push_back({text, ResolvedTextStyle{.fontSize = fontSize, .color = color}});
  const auto layout = _text->layout(request);
  for (auto run : layout->runs) {
    run.origin = run.origin + at;
    _items.push_back(DrawText{std::move(run)});
  }
}
void Canvas::save() { _saves.push_back(_pushes); }
// Pops back to the count stored by the latest save(): saved at 1, then translate and clipRect make
// 3, so two Pops are added. Without a save it does nothing.
void Canvas::restore() {
  if (_saves.empty()) return;
  for (; _pushes > _saves.back(); --_pushes) _items.push_back(Pop{});
  _saves.pop_back();
}
void Canvas::translate(double dx, double dy) { push(PushTransform{Matrix::translation(dx, dy)}); }
void Canvas::rotate(double radians) { push(PushTransform{Matrix::rotation(radians)}); }
void Canvas::scale(double sx, double sy) { push(PushTransform{Matrix::scaling(sx, sy)}); }
void Canvas::clipRect(Rect rect) { push(PushClip{RRect{rect, {}}, {}}); }

// Not symmetric: `a` must hold the new options and `b` the old, because shouldRepaint is asked of
// the painter in `a`.
bool operator==(const CustomPaintOptions& a, const CustomPaintOptions& b) {
  auto same = [](const std::shared_ptr<const CustomPainter>& now, const std::shared_ptr<const CustomPainter>& old) {
    if (now == old) return true;
    if (!now || !old) return false;
    const CustomPainter& n = *now;
    const CustomPainter& o = *old;
    // shouldRepaint expects a painter of its own type, so a different type counts as changed
    // without asking.
    if (typeid(n) != typeid(o)) return false;
    return !n.shouldRepaint(o);
  };
  return a.size == b.size && same(a.painter, b.painter) && same(a.foregroundPainter, b.foregroundPainter);
}

void CustomPaint::writeProps(Json& p) const {
  const auto& o = options();
  p["size"] = props::size(o.size);
  if (o.painter) p["painter"] = true;
  if (o.foregroundPainter) p["foregroundPainter"] = true;
}

RenderChange CustomPaint::changeFrom(const RenderObjectWidget& old) const {
  const auto& before = static_cast<const CustomPaint&>(old).options();
  if (options() == before) return RenderChange::none;
  return options().size == before.size ? RenderChange::paint : RenderChange::layout;
}

// With a child, the child decides the size and options().size is ignored.
Size CustomPaint::performLayout(LayoutContext& context, const BoxConstraints& constraints) const {
  if (context.childCount() == 0) return constraints.constrain(options().size);
  const Size s = context.layoutChild(0, constraints);
  context.positionChild(0, {});
  return s;
}

void CustomPaint::paint(PaintContext& context) const {
  const auto& o = options();
  std::vector<DisplayItem> items;
  auto& text = context.self().binding().pipeline().text();
  if (o.painter) {
    Canvas canvas(items, &text);
    o.painter->paint(canvas, context.size());
  }
  for (auto& item : items) context.add(std::move(item));
  context.paintChildren();
  if (o.foregroundPainter) {
    // Moved-from items are still elements of the vector; without clearing, they would be added a
    // second time.
    items.clear();
    {
      // The inner scope destroys the Canvas before the items are moved, so its closing Pops are in
      // the list.
      Canvas canvas(items, &text);
      o.foregroundPainter->paint(canvas, context.size());
    }
    for (auto& item : items) context.add(std::move(item));
  }
}

bool CustomPaint::hitTestSelf(const RenderObjectElement&, Offset) const {
  return options().painter != nullptr || options().foregroundPainter != nullptr;
}

}  // namespace tk
