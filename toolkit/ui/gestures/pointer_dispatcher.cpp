/*
 * Follows one pointer from press to release and decides whether it is a tap, a long press or a
 * drag. A press picks the candidate targets from the hit entries; after that the timers, the
 * movement and the release compete, and the winner rejects the tap if it is not the tap itself.
 * Raw pointer events go to every hit entry regardless of who wins. The targets point into the
 * stored hits, so that list must stay unchanged until the press ends.
 */
#include "toolkit/ui/gestures/pointer_dispatcher.hpp"

#include <cmath>

#include "toolkit/ui/widgets/tap_region.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

std::shared_ptr<PointerDispatcher> PointerDispatcher::press(WidgetsBinding& binding, Offset position) {
  auto result = binding.hitTest(position);
  // Handlers and origins are copied here, before the tap regions get a chance to change the tree.
  auto hits = HitTester::entries(result, position);
  // Tap regions first: a field that ends its editing there has done so before
  // the gesture under the finger runs.
  TapRegion::handlePointerDown(binding, result);
  auto dispatcher = std::make_shared<PointerDispatcher>(binding.handlers());
  dispatcher->down(std::move(hits), position);
  return dispatcher;
}

void PointerDispatcher::send(const HitEntry& entry, const std::string& event, const nlohmann::json& payload) {
  const auto id = entry.handler(event);
  // An id of 0 means the entry has no handler for this event, so callers can send without checking
  // first.
  if (id == 0) return;
  if (entry.origin == Offset{} || !payload.contains("x")) {
    _registry.dispatch(id, payload);
    return;
  }
  // Positions reach each node in its own coordinates.
  auto local = payload;
  // A pointer at x 120 over a node whose origin is at 100 arrives as 20. Deltas and velocities
  // stay as they are, since a shift of origin does not alter them.
  local["x"] = payload["x"].get<double>() - entry.origin.dx;
  local["y"] = payload["y"].get<double>() - entry.origin.dy;
  _registry.dispatch(id, local);
}

void PointerDispatcher::sendToListeners(const char* event, const nlohmann::json& payload) {
  for (const auto& entry : _hits) send(entry, event, payload);
}

nlohmann::json PointerDispatcher::positionPayload() const {
  return {{"x", _position.dx}, {"y", _position.dy}};
}

void PointerDispatcher::down(std::vector<HitEntry> hits, Offset position) {
  // A press that is still open is cancelled first, so its targets get their cancel events before
  // they are replaced.
  if (_down) cancel();
  _hits = std::move(hits);
  _down = true;
  _handled = false;
  _start = _position = position;
  _tap = TapState::none;
  _tapTarget = _longPressTarget = _dragTarget = nullptr;
  _longPressAccepted = false;
  _dragAxis = DragAxis::none;

  // The first entry offering a handler wins, which is the deepest one. Tap and long press are
  // chosen separately and may end up on different nodes.
  for (const auto& entry : _hits) {
    if (_tapTarget == nullptr && entry.handler("tap") != 0) _tapTarget = &entry;
    if (_longPressTarget == nullptr && entry.handler("longPressStart") != 0) _longPressTarget = &entry;
  }
  sendToListeners("pointerDown", positionPayload());
  if (_tapTarget != nullptr) {
    _tap = TapState::pending;
    // The tap down is held back for a moment. If the pointer leaves the slop before the timeout,
    // the tap is rejected while pending and its target hears neither a down nor a cancel.
    _pressTimer = Timer::once(kPressTimeout, [this] {
      if (_down && _tap == TapState::pending) sendTapDown();
    });
  }
  if (_longPressTarget != nullptr) {
    _longPressTimer = Timer::once(kLongPressTimeout, [this] {
      if (_down && _dragAxis == DragAxis::none) acceptLongPress();
    });
  }
}

void PointerDispatcher::sendTapDown() {
  _tap = TapState::downSent;
  send(*_tapTarget, "tapDown", positionPayload());
}

void PointerDispatcher::rejectTap() {
  // Only a target that saw the down gets a cancel, so the two stay paired. With no tap target the
  // state remains `none`, and the null target is not touched.
  if (_tap == TapState::downSent) send(*_tapTarget, "tapCancel", nlohmann::json::object());
  if (_tap != TapState::none) _tap = TapState::rejected;
  _pressTimer.cancel();
}

void PointerDispatcher::acceptLongPress() {
  _longPressAccepted = true;
  _handled = true;
  // The tap loses, but its down was seen first (as after the press timeout).
  if (_tap == TapState::pending && _tapTarget == _longPressTarget) sendTapDown();
  rejectTap();
  send(*_longPressTarget, "longPressStart", positionPayload());
  send(*_longPressTarget, "longPress", nlohmann::json::object());
}

void PointerDispatcher::moveBy(Offset delta) {
  if (!_down) return;
  _position = _position + delta;
  sendToListeners("pointerMove", {{"x", _position.dx}, {"y", _position.dy}, {"dx", delta.dx}, {"dy", delta.dy}});
  // Once the long press has won, movement reaches the raw listeners only and can no longer start a
  // drag.
  if (_longPressAccepted) return;
  if (_dragAxis == DragAxis::none) {
    const auto moved = _position - _start;
    // Leaving the slop ends both the tap and the wait for a long press, even when no entry takes
    // the drag.
    if (moved.distance() > kTouchSlop) {
      rejectTap();
      _longPressTimer.cancel();
    }
    tryStartDrag();
    if (_dragAxis == DragAxis::none) return;
    // The first update carries the whole movement since the down.
    delta = moved;
  }
  Offset d = delta;
  std::string prefix = "pan";
  if (_dragAxis == DragAxis::vertical) {
    // Movement across the axis is dropped: a delta of (3, 8) in a vertical drag is sent as (0, 8).
    d = {0, delta.dy};
    prefix = "verticalDrag";
  } else if (_dragAxis == DragAxis::horizontal) {
    d = {delta.dx, 0};
    prefix = "horizontalDrag";
  }
  send(*_dragTarget, prefix + "Update",
       {{"x", _position.dx}, {"y", _position.dy}, {"dx", d.dx}, {"dy", d.dy}});
}

void PointerDispatcher::tryStartDrag() {
  const auto moved = _position - _start;
  // The deepest entry with a handler for a direction already past its threshold takes the drag.
  // Within one entry vertical is tried before horizontal, and pan last, so a diagonal move past
  // the slop both ways goes to the vertical handler if there is one.
  for (const auto& entry : _hits) {
    if (std::fabs(moved.dy) > kTouchSlop && entry.handler("verticalDragStart") != 0) {
      _dragAxis = DragAxis::vertical;
    } else if (std::fabs(moved.dx) > kTouchSlop && entry.handler("horizontalDragStart") != 0) {
      _dragAxis = DragAxis::horizontal;
    } else if (moved.distance() > kPanSlop && entry.handler("panStart") != 0) {
      _dragAxis = DragAxis::pan;
    } else {
      continue;
    }
    _dragTarget = &entry;
    _handled = true;
    rejectTap();
    _longPressTimer.cancel();
    const char* start = _dragAxis == DragAxis::vertical     ? "verticalDragStart"
                        : _dragAxis == DragAxis::horizontal ? "horizontalDragStart"
                                                            : "panStart";
    // Reports where the pointer went down, not where it is now; the first update then adds the
    // whole movement from there.
    send(entry, start, {{"x", _start.dx}, {"y", _start.dy}});
    return;
  }
}

void PointerDispatcher::up(std::optional<Velocity> velocity) {
  if (!_down) return;
  // Cleared before any handler runs, so a cancel or move coming from one of them returns at once.
  _down = false;
  _pressTimer.cancel();
  _longPressTimer.cancel();
  const auto v = velocity.value_or(Velocity{});
  // At most one gesture ends here, and an accepted long press comes first. A rejected tap with no
  // drag matches no branch, leaving just the raw pointer up.
  if (_longPressAccepted) {
    send(*_longPressTarget, "longPressEnd",
         {{"x", _position.dx}, {"y", _position.dy}, {"vx", v.pixelsPerSecond.dx}, {"vy", v.pixelsPerSecond.dy}});
  } else if (_dragAxis != DragAxis::none) {
    double vx = v.pixelsPerSecond.dx;
    double vy = v.pixelsPerSecond.dy;
    std::string prefix = "pan";
    if (_dragAxis == DragAxis::vertical) {
      vx = 0;
      prefix = "verticalDrag";
    } else if (_dragAxis == DragAxis::horizontal) {
      vy = 0;
      prefix = "horizontalDrag";
    }
    send(*_dragTarget, prefix + "End", {{"vx", vx}, {"vy", vy}});
  } else if (_tap == TapState::pending || _tap == TapState::downSent) {
    // A release before the press timeout still gives the full sequence: tap down, tap up, tap.
    if (_tap == TapState::pending) sendTapDown();
    _handled = true;
    send(*_tapTarget, "tapUp", positionPayload());
    send(*_tapTarget, "tap", nlohmann::json::object());
  }
  sendToListeners("pointerUp", positionPayload());
  // The targets point into this list, so they are reset along with it.
  _hits.clear();
  _tapTarget = _longPressTarget = _dragTarget = nullptr;
}

void PointerDispatcher::cancel() {
  if (!_down) return;
  _down = false;
  _pressTimer.cancel();
  _longPressTimer.cancel();
  // Sends a tap cancel only if the tap down had gone out.
  rejectTap();
  // At most one of these three matches, and it goes to the entry that received the drag's start.
  if (_dragAxis == DragAxis::vertical) send(*_dragTarget, "verticalDragCancel", nlohmann::json::object());
  if (_dragAxis == DragAxis::horizontal) send(*_dragTarget, "horizontalDragCancel", nlohmann::json::object());
  if (_dragAxis == DragAxis::pan) send(*_dragTarget, "panCancel", nlohmann::json::object());
  sendToListeners("pointerCancel", positionPayload());
  _hits.clear();
  _tapTarget = _longPressTarget = _dragTarget = nullptr;
}

}  // namespace tk
