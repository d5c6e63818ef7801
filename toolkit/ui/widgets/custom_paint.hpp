#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/painting/color.hpp"
#include "toolkit/ui/painting/decoration.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/render_object_widget.hpp"

// Custom drawing: a painter draws on a Canvas that records display items.
namespace tk {

class TextMeasurer;

enum class PaintingStyle { fill, stroke };

struct Paint {
  Color color = colors::black;
  PaintingStyle style = PaintingStyle::fill;
  double strokeWidth = 0;
  StrokeCap strokeCap = StrokeCap::butt;
  std::optional<LinearGradient> gradient;  // over the shape's bounds
  double blurSigma = 0;
  friend bool operator==(const Paint&, const Paint&) = default;
};

class Canvas {
 public:
  // Records into `items`; text is measured with `text` when given.
  explicit Canvas(std::vector<DisplayItem>& items, TextMeasurer* text = nullptr) : _items(items), _text(text) {}
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void drawLine(Offset p1, Offset p2, const Paint& paint);
  void drawRect(Rect rect, const Paint& paint);
  void drawRRect(Rect rect, double radius, const Paint& paint);
  void drawCircle(Offset center, double radius, const Paint& paint);
  void drawOval(Rect rect, const Paint& paint);
  // Angles in radians, clockwise from the positive x axis.
  void drawArc(Rect oval, double startAngle, double sweepAngle, bool useCenter, const Paint& paint);
  void drawPath(const Path& path, const Paint& paint);
  // `at` is the top-left of the text.
  void drawText(const std::string& text, Offset at, double fontSize, Color color);
  void save();
  void restore();
  void translate(double dx, double dy);
  void rotate(double radians);
  void scale(double sx, double sy);
  void clipRect(Rect rect);

 private:
  void draw(const Path& path, const Paint& paint);
  void push(DisplayItem item);

  std::vector<DisplayItem>& _items;
  TextMeasurer* _text;
  std::vector<int> _saves;  // pushes since each save
  int _pushes = 0;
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
  Size size;  // without a child: the size asked for (within the constraints)

  friend bool operator==(const CustomPaintOptions& a, const CustomPaintOptions& b);
};

class CustomPaint final : public Primitive<CustomPaint, CustomPaintOptions> {
 public:
  CustomPaint(CustomPaintOptions options, WidgetPtr child = nullptr)
      : Primitive(std::move(options), std::move(child)) {}
  std::string_view kind() const override { return "customPaint"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  RenderChange changeFrom(const RenderObjectWidget& old) const override;
  Size performLayout(LayoutContext& context, const BoxConstraints& constraints) const override;
  void paint(PaintContext& context) const override;
  bool hitTestSelf(const RenderObjectElement& self, Offset position) const override;
};

}  // namespace tk
