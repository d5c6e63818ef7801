#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/base/json.hpp"
#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/render_object_widget.hpp"

// Custom drawing recorded as data: a painter draws on a Canvas that writes
// commands ({"op": "circle", …}), which the host replays.
namespace tk {

enum class PaintingStyle { fill, stroke };
enum class StrokeCap { butt, round, square };

struct Paint {
  Color color = colors::black;
  PaintingStyle style = PaintingStyle::fill;
  double strokeWidth = 0;
  StrokeCap strokeCap = StrokeCap::butt;
  std::optional<LinearGradient> gradient;  // over the shape's bounds
  double blurSigma = 0;
  friend bool operator==(const Paint&, const Paint&) = default;
};

// A path as a list of segments.
class Path {
 public:
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void quadraticBezierTo(double x1, double y1, double x2, double y2);
  void cubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void arcTo(Rect oval, double startAngle, double sweepAngle, bool forceMoveTo);
  void addRRect(Rect rect, double radius);
  void close();
  const nlohmann::ordered_json& segments() const noexcept { return _segments; }

 private:
  nlohmann::ordered_json _segments = nlohmann::ordered_json::array();
};

class Canvas {
 public:
  void drawLine(Offset p1, Offset p2, const Paint& paint);
  void drawRect(Rect rect, const Paint& paint);
  void drawRRect(Rect rect, double radius, const Paint& paint);
  void drawCircle(Offset center, double radius, const Paint& paint);
  void drawOval(Rect rect, const Paint& paint);
  // Angles in radians, clockwise from the positive x axis.
  void drawArc(Rect oval, double startAngle, double sweepAngle, bool useCenter, const Paint& paint);
  void drawPath(const Path& path, const Paint& paint);
  void drawText(const std::string& text, Offset at, double fontSize, Color color);
  void save();
  void restore();
  void translate(double dx, double dy);
  void rotate(double radians);
  void scale(double sx, double sy);
  void clipRect(Rect rect);

  const nlohmann::ordered_json& commands() const noexcept { return _commands; }

 private:
  nlohmann::ordered_json& add(const char* op);
  nlohmann::ordered_json _commands = nlohmann::ordered_json::array();
};

class CustomPainter {
 public:
  virtual ~CustomPainter() = default;
  virtual void paint(Canvas& canvas, Size size) const = 0;
  // Whether a new painter draws differently from `oldPainter` (same type).
  virtual bool shouldRepaint(const CustomPainter& oldPainter) const = 0;
};

struct CustomPaintOptions {
  std::shared_ptr<const CustomPainter> painter;
  std::shared_ptr<const CustomPainter> foregroundPainter;
  Size size;  // the size the painters draw at (the layout model has no other)

  friend bool operator==(const CustomPaintOptions& a, const CustomPaintOptions& b);
};

class CustomPaint final : public Primitive<CustomPaint, CustomPaintOptions> {
 public:
  CustomPaint(CustomPaintOptions options, WidgetPtr child = nullptr)
      : Primitive(std::move(options), std::move(child)) {}
  std::string_view kind() const override { return "customPaint"; }
  void writeProps(nlohmann::ordered_json& props) const override;
};

}  // namespace tk
