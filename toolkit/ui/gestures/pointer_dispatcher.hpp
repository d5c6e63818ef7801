#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/timer.hpp"
#include "toolkit/ui/gestures/hit_test.hpp"
#include "toolkit/ui/handler_registry.hpp"
#include "toolkit/ui/painting/geometry.hpp"

namespace tk {

class WidgetsBinding;

// Turns one pointer's down, moves and up over a hit-test result into gestures,
// as a gesture arena would: raw pointer events go to every listener hit; a tap
// goes to the deepest node taking taps, a long press (held 500 ms without
// moving) to the deepest taking long presses, and a drag to the deepest
// detector that accepts the movement (a vertical drag past 18 px, a horizontal
// one likewise, a pan past 36 px). A tap's down is reported after 100 ms, or at
// the up if sooner; a drag or a long press that wins cancels the tap.
class PointerDispatcher {
 public:
  static constexpr double kTouchSlop = 18;
  static constexpr double kPanSlop = 36;
  static constexpr auto kPressTimeout = std::chrono::milliseconds(100);
  static constexpr auto kLongPressTimeout = std::chrono::milliseconds(500);

  explicit PointerDispatcher(HandlerRegistry& registry) : _registry(registry) {}
  // A finger put down at `position` of the binding's view: the laid-out tree is
  // hit-tested there and the pointer is down on what it found. Tests and hosts
  // both start their pointers here.
  static std::shared_ptr<PointerDispatcher> press(WidgetsBinding& binding, Offset position);
  PointerDispatcher(const PointerDispatcher&) = delete;
  PointerDispatcher& operator=(const PointerDispatcher&) = delete;

  // `position` is in the view's coordinates; each entry hears it in its own.
  void down(std::vector<HitEntry> hits, Offset position);
  void moveBy(Offset delta);
  void up(std::optional<Velocity> velocity = std::nullopt);
  void cancel();

  bool isDown() const noexcept { return _down; }
  // Whether any gesture handler ran for this pointer (a tap, a long press, a drag).
  bool handled() const noexcept { return _handled; }

 private:
  enum class TapState { none, pending, downSent, rejected };
  enum class DragAxis { none, pan, vertical, horizontal };

  void send(const HitEntry& entry, const std::string& event, const nlohmann::json& payload);
  void sendToListeners(const char* event, const nlohmann::json& payload);
  nlohmann::json positionPayload() const;
  void sendTapDown();
  void rejectTap();
  void acceptLongPress();
  void tryStartDrag();

  HandlerRegistry& _registry;
  std::vector<HitEntry> _hits;
  bool _down = false;
  bool _handled = false;
  Offset _start;
  Offset _position;
  TapState _tap = TapState::none;
  const HitEntry* _tapTarget = nullptr;
  const HitEntry* _longPressTarget = nullptr;
  bool _longPressAccepted = false;
  const HitEntry* _dragTarget = nullptr;
  DragAxis _dragAxis = DragAxis::none;
  Timer _pressTimer;
  Timer _longPressTimer;
};

}  // namespace tk
