#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include "platform/uikit/ui_gesture_recognizer.hpp"

namespace vorlix::native {

// Watches every touch of the window it is on without taking part in gesture
// handling: it never recognizes, cancels or delays. A touch that ends within
// 20 points of where it began is a tap, reported as fractions of the view's
// size. Main thread.
class ReplayTouchRecognizer final : public ios::UIGestureRecognizer {
 public:
  using WallTime = std::chrono::system_clock::time_point;
  static constexpr double kTapSlop = 20;

  ReplayTouchRecognizer();

  std::function<void(double x, double y)> onTap;

  [[nodiscard]] const std::map<const ios::UITouch*, ios::CGPoint>& starts() const { return _starts; }
  [[nodiscard]] const std::optional<WallTime>& lastTouchAt() const { return _lastTouchAt; }

  void touchesBegan(const std::vector<const ios::UITouch*>& touches) override;
  void touchesEnded(const std::vector<const ios::UITouch*>& touches) override;
  void touchesCancelled(const std::vector<const ios::UITouch*>& touches) override;
  void reset() override { _starts.clear(); }
  [[nodiscard]] bool shouldRecognizeSimultaneously(const ios::UIGestureRecognizer&) const override { return true; }

 private:
  void noteTouch();

  std::map<const ios::UITouch*, ios::CGPoint> _starts;
  std::optional<WallTime> _lastTouchAt;
};

}  // namespace vorlix::native
