#pragma once

#include <optional>

#include "toolkit/ui/callback.hpp"
#include "toolkit/ui/painting/geometry.hpp"
#include "toolkit/ui/render_object_widget.hpp"

// Taps, long presses, drags and raw pointer events, and the widgets that keep
// pointers from reaching their subtree.
namespace tk {

// Whether a detector takes a hit where its child does not (opaque), takes it
// and lets what is behind take it too (translucent), or only through its child.
enum class HitTestBehavior { deferToChild, opaque, translucent };

struct TapDownDetails {
  Offset localPosition;
  Offset globalPosition;
};
struct TapUpDetails {
  Offset localPosition;
  Offset globalPosition;
};
struct LongPressStartDetails {
  Offset localPosition;
  Offset globalPosition;
};
struct LongPressEndDetails {
  Offset localPosition;
  Offset globalPosition;
  Velocity velocity;
};
struct DragStartDetails {
  Offset localPosition;
  Offset globalPosition;
};
struct DragUpdateDetails {
  Offset delta;
  std::optional<double> primaryDelta;  // along the axis, for vertical and horizontal drags
  Offset localPosition;
  Offset globalPosition;
};
struct DragEndDetails {
  Velocity velocity;
  std::optional<double> primaryVelocity;
};
struct PointerEvent {
  Offset localPosition;
  Offset position;
  Offset delta;
};

struct GestureOptions {
  Callback<void(const TapDownDetails&)> onTapDown;
  Callback<void(const TapUpDetails&)> onTapUp;
  VoidCallback onTap;
  VoidCallback onTapCancel;
  VoidCallback onLongPress;
  Callback<void(const LongPressStartDetails&)> onLongPressStart;
  Callback<void(const LongPressEndDetails&)> onLongPressEnd;
  Callback<void(const DragStartDetails&)> onPanStart;
  Callback<void(const DragUpdateDetails&)> onPanUpdate;
  Callback<void(const DragEndDetails&)> onPanEnd;
  VoidCallback onPanCancel;
  Callback<void(const DragStartDetails&)> onVerticalDragStart;
  Callback<void(const DragUpdateDetails&)> onVerticalDragUpdate;
  Callback<void(const DragEndDetails&)> onVerticalDragEnd;
  VoidCallback onVerticalDragCancel;
  Callback<void(const DragStartDetails&)> onHorizontalDragStart;
  Callback<void(const DragUpdateDetails&)> onHorizontalDragUpdate;
  Callback<void(const DragEndDetails&)> onHorizontalDragEnd;
  VoidCallback onHorizontalDragCancel;
  // Unset: deferToChild, or translucent without a child.
  std::optional<HitTestBehavior> behavior;
  friend bool operator==(const GestureOptions&, const GestureOptions&) = default;
};

// Recognizes gestures on its child and calls back. Its render node registers
// one handler per gesture event ("tap", "tapDown", "panUpdate", …).
class GestureDetector final : public Primitive<GestureDetector, GestureOptions> {
 public:
  GestureDetector(GestureOptions options, WidgetPtr child) : Primitive(std::move(options), std::move(child)) {}
  std::string_view kind() const override { return "gesture"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void describeHandlers(HandlerSet& handlers) const override;
  HitTestBehavior behavior() const;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

struct ListenerOptions {
  Callback<void(const PointerEvent&)> onPointerDown;
  Callback<void(const PointerEvent&)> onPointerMove;
  Callback<void(const PointerEvent&)> onPointerUp;
  Callback<void(const PointerEvent&)> onPointerCancel;
  HitTestBehavior behavior = HitTestBehavior::deferToChild;
  friend bool operator==(const ListenerOptions&, const ListenerOptions&) = default;
};

// Raw pointer events, whatever gesture wins.
class Listener final : public Primitive<Listener, ListenerOptions> {
 public:
  Listener(ListenerOptions options, WidgetPtr child) : Primitive(std::move(options), std::move(child)) {}
  std::string_view kind() const override { return "listener"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  void describeHandlers(HandlerSet& handlers) const override;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

// With `ignoring`, its subtree takes no pointer: taps reach what is behind.
class IgnorePointer final : public Primitive<IgnorePointer, bool> {
 public:
  IgnorePointer(bool ignoring, WidgetPtr child) : Primitive(ignoring, std::move(child)) {}
  explicit IgnorePointer(WidgetPtr child) : IgnorePointer(true, std::move(child)) {}
  std::string_view kind() const override { return "ignorePointer"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

// With `absorbing`, its subtree takes no pointer and nothing behind gets it.
class AbsorbPointer final : public Primitive<AbsorbPointer, bool> {
 public:
  AbsorbPointer(bool absorbing, WidgetPtr child) : Primitive(absorbing, std::move(child)) {}
  std::string_view kind() const override { return "absorbPointer"; }
  void writeProps(nlohmann::ordered_json& props) const override;
  bool hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const override;
};

// Payload helpers shared by the primitives that take pointer events.
namespace gesture_payload {
Offset position(const nlohmann::json& payload);
Offset globalPosition(const nlohmann::json& payload);
Offset delta(const nlohmann::json& payload);
Velocity velocity(const nlohmann::json& payload);
}  // namespace gesture_payload

std::string_view toString(HitTestBehavior behavior);

}  // namespace tk
