/*
 * Connects pointer input to the callbacks of gesture and listener widgets, and decides which of
 * these widgets a pointer hits. In `describeHandlers` a widget registers named handlers, each of
 * which turns a JSON payload into a typed details object and calls the user's callback. The
 * `hitTest` methods work separately from this: they add nodes to the hit result and return whether
 * the search should count as a hit. IgnorePointer and AbsorbPointer register no handlers here and
 * act through hit testing.
 */
#include "toolkit/ui/widgets/pointer.hpp"

#include "toolkit/ui/rendering/hit_test_result.hpp"

namespace tk {

using Json = nlohmann::ordered_json;

namespace gesture_payload {
namespace {
// A missing or non-numeric field reads as 0, so an incomplete payload gives zeros rather than an
// exception.
double num(const nlohmann::json& p, const char* key) {
  auto it = p.find(key);
  return it != p.end() && it->is_number() ? it->get<double>() : 0.0;
}
}  // namespace
Offset position(const nlohmann::json& p) { return {num(p, "x"), num(p, "y")}; }
// Falls back to the local position when the payload has no "gx". That key alone decides: with "gx"
// but no "gy", the vertical coordinate is 0.
Offset globalPosition(const nlohmann::json& p) {
  return p.contains("gx") ? Offset{num(p, "gx"), num(p, "gy")} : position(p);
}
Offset delta(const nlohmann::json& p) { return {num(p, "dx"), num(p, "dy")}; }
Velocity velocity(const nlohmann::json& p) { return {{num(p, "vx"), num(p, "vy")}}; }
}  // namespace gesture_payload

std::string_view toString(HitTestBehavior behavior) {
  switch (behavior) {
    case HitTestBehavior::deferToChild: return "deferToChild";
    case HitTestBehavior::opaque: return "opaque";
    case HitTestBehavior::translucent: return "translucent";
  }
  return "deferToChild";
}

// An explicit choice wins. A detector without a child can't be hit through one, so deferToChild
// would leave it unreachable; translucent lets it take hits over its own area.
HitTestBehavior GestureDetector::behavior() const {
  if (options().behavior) return *options().behavior;
  return children().empty() ? HitTestBehavior::translucent : HitTestBehavior::deferToChild;
}

void GestureDetector::writeProps(Json& p) const {
  if (behavior() != HitTestBehavior::deferToChild) p["behavior"] = toString(behavior());
}

namespace {
using namespace gesture_payload;

// Registers the four events of one kind of drag as a group, or none when no callback is set.
// `axis` picks the primary component: 0 for none (pan), 1 for dy, 2 for dx. With axis 1, a move of
// dx 3 and dy -8 reports a primary delta of -8; a pan leaves it unset.
template <class D>
void addDrag(HandlerSet& set, const std::string& prefix, const Callback<void(const DragStartDetails&)>& start,
             const Callback<void(const DragUpdateDetails&)>& update, const Callback<void(const DragEndDetails&)>& end,
             const VoidCallback& cancel, D axis) {
  if (!start && !update && !end && !cancel) return;
  // The callbacks are captured by value, and each handler checks its own, since a single one being
  // set registers all four.
  set.add(prefix + "Start", [start](const nlohmann::json& p) {
    if (start) start(DragStartDetails{position(p), globalPosition(p)});
  });
  set.add(prefix + "Update", [update, axis](const nlohmann::json& p) {
    if (!update) return;
    const auto d = delta(p);
    std::optional<double> primary;
    if (axis == 1) primary = d.dy;
    if (axis == 2) primary = d.dx;
    update(DragUpdateDetails{d, primary, position(p), globalPosition(p)});
  });
  set.add(prefix + "End", [end, axis](const nlohmann::json& p) {
    if (!end) return;
    const auto v = velocity(p);
    std::optional<double> primary;
    if (axis == 1) primary = v.pixelsPerSecond.dy;
    if (axis == 2) primary = v.pixelsPerSecond.dx;
    end(DragEndDetails{v, primary});
  });
  set.add(prefix + "Cancel", [cancel](const nlohmann::json&) {
    if (cancel) cancel();
  });
}
}  // namespace

void GestureDetector::describeHandlers(HandlerSet& set) const {
  const auto& o = options();
  // One tap callback is enough to register the whole tap sequence, so a handler may find its own
  // callback empty. The long-press group below works the same way.
  if (o.onTap || o.onTapDown || o.onTapUp || o.onTapCancel) {
    set.add("tapDown", [cb = o.onTapDown](const nlohmann::json& p) {
      if (cb) cb(TapDownDetails{position(p), globalPosition(p)});
    });
    set.add("tapUp", [cb = o.onTapUp](const nlohmann::json& p) {
      if (cb) cb(TapUpDetails{position(p), globalPosition(p)});
    });
    set.add("tap", [cb = o.onTap](const nlohmann::json&) {
      if (cb) cb();
    });
    set.add("tapCancel", [cb = o.onTapCancel](const nlohmann::json&) {
      if (cb) cb();
    });
  }
  if (o.onLongPress || o.onLongPressStart || o.onLongPressEnd) {
    set.add("longPressStart", [cb = o.onLongPressStart](const nlohmann::json& p) {
      if (cb) cb(LongPressStartDetails{position(p), globalPosition(p)});
    });
    set.add("longPress", [cb = o.onLongPress](const nlohmann::json&) {
      if (cb) cb();
    });
    set.add("longPressEnd", [cb = o.onLongPressEnd](const nlohmann::json& p) {
      if (cb) cb(LongPressEndDetails{position(p), globalPosition(p), velocity(p)});
    });
  }
  addDrag(set, "pan", o.onPanStart, o.onPanUpdate, o.onPanEnd, o.onPanCancel, 0);
  addDrag(set, "verticalDrag", o.onVerticalDragStart, o.onVerticalDragUpdate, o.onVerticalDragEnd,
          o.onVerticalDragCancel, 1);
  addDrag(set, "horizontalDrag", o.onHorizontalDragStart, o.onHorizontalDragUpdate, o.onHorizontalDragEnd,
          o.onHorizontalDragCancel, 2);
}

void Listener::writeProps(Json& p) const {
  if (options().behavior != HitTestBehavior::deferToChild) p["behavior"] = toString(options().behavior);
}

void Listener::describeHandlers(HandlerSet& set) const {
  // Unlike the gesture groups, each raw event is registered on its own and only when its callback
  // is set, so the handler can call it unchecked.
  auto add = [&](const char* name, const Callback<void(const PointerEvent&)>& cb) {
    if (!cb) return;
    set.add(name, [cb](const nlohmann::json& p) { cb(PointerEvent{position(p), globalPosition(p), delta(p)}); });
  };
  add("pointerDown", options().onPointerDown);
  add("pointerMove", options().onPointerMove);
  add("pointerUp", options().onPointerUp);
  add("pointerCancel", options().onPointerCancel);
}

void IgnorePointer::writeProps(Json& p) const { p["ignoring"] = options(); }

void AbsorbPointer::writeProps(Json& p) const { p["absorbing"] = options(); }

}  // namespace tk

namespace tk {

namespace {
// Hit testing by behaviour: deferToChild is hit only through its child,
// opaque anywhere inside, translucent anywhere inside while letting what lies
// behind be hit too.
bool hitWithBehavior(const RenderObjectWidget& w, HitTestResult& result, RenderObjectElement& self, Offset position,
                     HitTestBehavior behavior) {
  // The right and bottom edges are outside: in a node 100 wide, x = 99.9 can hit and x = 100
  // can't. Neighbours sharing an edge therefore don't both claim it.
  if (position.dx < 0 || position.dy < 0 || position.dx >= self.size().width || position.dy >= self.size().height) {
    return false;
  }
  // Children are tested before this node is added, so whatever they add to the result comes ahead
  // of it.
  const bool childHit = w.hitTestChildren(result, self, position);
  const bool target = childHit || behavior == HitTestBehavior::opaque;
  // A translucent node whose child was missed is added yet returns false: it receives the event
  // while the caller sees no hit and can go on to what lies behind.
  if (target || behavior == HitTestBehavior::translucent) result.add(self, position);
  return target;
}
}  // namespace

bool GestureDetector::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  return hitWithBehavior(*this, result, self, position, behavior());
}

bool Listener::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  return hitWithBehavior(*this, result, self, position, options().behavior);
}

bool IgnorePointer::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  // When ignoring, returns false before the children are tested, so neither this node nor its
  // subtree enters the result.
  return !options() && RenderObjectWidget::hitTest(result, self, position);
}

bool AbsorbPointer::hitTest(HitTestResult& result, RenderObjectElement& self, Offset position) const {
  // When not absorbing, the default hit test applies, as if this widget had no say.
  if (!options()) return RenderObjectWidget::hitTest(result, self, position);
  if (position.dx < 0 || position.dy < 0 || position.dx >= self.size().width || position.dy >= self.size().height) {
    return false;
  }
  // The children are never asked. Adding this node and returning true makes it the target in place
  // of its subtree, and the hit it reports stops the pointer from reaching what lies behind.
  result.add(self, position);
  return true;
}

}  // namespace tk
