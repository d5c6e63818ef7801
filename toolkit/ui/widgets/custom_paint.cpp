#include "toolkit/ui/widgets/custom_paint.hpp"

#include <typeinfo>

#include "toolkit/ui/painting/props_json.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

namespace {
Json paintJson(const Paint& p) {
  Json out{{"color", props::color(p.color)}};
  if (p.style == PaintingStyle::stroke) {
    out["style"] = "stroke";
    out["strokeWidth"] = props::number(p.strokeWidth);
    if (p.strokeCap == StrokeCap::round) out["cap"] = "round";
    if (p.strokeCap == StrokeCap::square) out["cap"] = "square";
  }
  if (p.gradient) out["gradient"] = props::gradient(*p.gradient);
  if (p.blurSigma != 0) out["blur"] = props::number(p.blurSigma);
  return out;
}
Json rectJson(Rect r) {
  return Json::array({props::number(r.left), props::number(r.top), props::number(r.width), props::number(r.height)});
}
Json pt(double x, double y) { return Json::array({props::number(x), props::number(y)}); }
}  // namespace

void Path::moveTo(double x, double y) { _segments.push_back({{"moveTo", pt(x, y)}}); }
void Path::lineTo(double x, double y) { _segments.push_back({{"lineTo", pt(x, y)}}); }
void Path::quadraticBezierTo(double x1, double y1, double x2, double y2) {
  _segments.push_back({{"quadTo", Json::array({pt(x1, y1), pt(x2, y2)})}});
}
void Path::cubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  _segments.push_back({{"cubicTo", Json::array({pt(x1, y1), pt(x2, y2), pt(x3, y3)})}});
}
void Path::arcTo(Rect oval, double startAngle, double sweepAngle, bool forceMoveTo) {
  _segments.push_back({{"arcTo",
                        Json{{"oval", rectJson(oval)},
                             {"start", props::number(startAngle)},
                             {"sweep", props::number(sweepAngle)},
                             {"moveTo", forceMoveTo}}}});
}
void Path::addRRect(Rect rect, double radius) {
  _segments.push_back({{"rrect", Json{{"rect", rectJson(rect)}, {"radius", props::number(radius)}}}});
}
void Path::close() { _segments.push_back({{"close", true}}); }

Json& Canvas::add(const char* op) {
  _commands.push_back(Json{{"op", op}});
  return _commands.back();
}

void Canvas::drawLine(Offset p1, Offset p2, const Paint& paint) {
  auto& c = add("line");
  c["from"] = props::offset(p1);
  c["to"] = props::offset(p2);
  c["paint"] = paintJson(paint);
}
void Canvas::drawRect(Rect rect, const Paint& paint) {
  auto& c = add("rect");
  c["rect"] = rectJson(rect);
  c["paint"] = paintJson(paint);
}
void Canvas::drawRRect(Rect rect, double radius, const Paint& paint) {
  auto& c = add("rrect");
  c["rect"] = rectJson(rect);
  c["radius"] = props::number(radius);
  c["paint"] = paintJson(paint);
}
void Canvas::drawCircle(Offset center, double radius, const Paint& paint) {
  auto& c = add("circle");
  c["center"] = props::offset(center);
  c["radius"] = props::number(radius);
  c["paint"] = paintJson(paint);
}
void Canvas::drawOval(Rect rect, const Paint& paint) {
  auto& c = add("oval");
  c["rect"] = rectJson(rect);
  c["paint"] = paintJson(paint);
}
void Canvas::drawArc(Rect oval, double startAngle, double sweepAngle, bool useCenter, const Paint& paint) {
  auto& c = add("arc");
  c["oval"] = rectJson(oval);
  c["start"] = props::number(startAngle);
  c["sweep"] = props::number(sweepAngle);
  if (useCenter) c["useCenter"] = true;
  c["paint"] = paintJson(paint);
}
void Canvas::drawPath(const Path& path, const Paint& paint) {
  auto& c = add("path");
  c["segments"] = path.segments();
  c["paint"] = paintJson(paint);
}
void Canvas::drawText(const std::string& text, Offset at, double fontSize, Color color) {
  auto& c = add("text");
  c["text"] = text;
  c["at"] = props::offset(at);
  c["size"] = props::number(fontSize);
  c["color"] = props::color(color);
}
void Canvas::save() { add("save"); }
void Canvas::restore() { add("restore"); }
void Canvas::translate(double dx, double dy) { add("translate")["by"] = pt(dx, dy); }
void Canvas::rotate(double radians) { add("rotate")["radians"] = props::number(radians); }
void Canvas::scale(double sx, double sy) { add("scale")["by"] = pt(sx, sy); }
void Canvas::clipRect(Rect rect) { add("clipRect")["rect"] = rectJson(rect); }

bool operator==(const CustomPaintOptions& a, const CustomPaintOptions& b) {
  auto same = [](const std::shared_ptr<const CustomPainter>& now, const std::shared_ptr<const CustomPainter>& old) {
    if (now == old) return true;
    if (!now || !old) return false;
    const CustomPainter& n = *now;
    const CustomPainter& o = *old;
    if (typeid(n) != typeid(o)) return false;
    return !n.shouldRepaint(o);
  };
  return a.size == b.size && same(a.painter, b.painter) && same(a.foregroundPainter, b.foregroundPainter);
}

void CustomPaint::writeProps(Json& p) const {
  const auto& o = options();
  p["size"] = props::size(o.size);
  if (o.painter) {
    Canvas canvas;
    o.painter->paint(canvas, o.size);
    p["commands"] = canvas.commands();
  }
  if (o.foregroundPainter) {
    Canvas canvas;
    o.foregroundPainter->paint(canvas, o.size);
    p["foregroundCommands"] = canvas.commands();
  }
}

}  // namespace tk
