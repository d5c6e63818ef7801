/*
 * Follows touches from begin to end in _starts, keyed by touch, and calls onTap for those that
 * barely moved. The recorder also reads _starts and _lastTouchAt to hold frames back during and
 * shortly after touches, so ended and cancelled touches must leave the map.
 */
#include "frameworks/vorlix_analytics/replay_touch_recognizer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/uikit/ui_view.hpp"
#include "toolkit/async/event_loop.hpp"

namespace vorlix::native {

ReplayTouchRecognizer::ReplayTouchRecognizer() {
  setCancelsTouchesInView(false);
  setDelaysTouchesBegan(false);
  setDelaysTouchesEnded(false);
}

void ReplayTouchRecognizer::noteTouch() {
  if (auto* loop = tk::EventLoop::currentOrNull()) _lastTouchAt = loop->clock().now();
}

void ReplayTouchRecognizer::touchesBegan(const std::vector<const ios::UITouch*>& touches) {
  noteTouch();
  for (const auto* touch : touches) _starts[touch] = touch->locationIn(view());
}

void ReplayTouchRecognizer::touchesEnded(const std::vector<const ios::UITouch*>& touches) {
  noteTouch();
  for (const auto* touch : touches) {
    auto it = _starts.find(touch);
    if (it == _starts.end()) continue;
    const auto start = it->second;
    _starts.erase(it);
    auto* host = view();
    if (!host) continue;
    const auto at = touch->locationIn(host);
    const auto bounds = host->bounds();
    // Moving from (100, 200) to (112, 216) is exactly 20 points and still a tap; in a 400 by 800
    // view it is reported as (0.28, 0.27).
    if (std::hypot(at.x - start.x, at.y - start.y) <= kTapSlop && bounds.width() > 0 && bounds.height() > 0 && onTap) {
      onTap(std::clamp(at.x / bounds.width(), 0.0, 1.0), std::clamp(at.y / bounds.height(), 0.0, 1.0));
    }
  }
  // Fails only once the last finger is up, so the other touches of a multi-touch sequence are
  // still followed.
  if (_starts.empty()) setState(State::failed);
}

void ReplayTouchRecognizer::touchesCancelled(const std::vector<const ios::UITouch*>& touches) {
  noteTouch();
  for (const auto* touch : touches) _starts.erase(touch);
  if (_starts.empty()) setState(State::failed);
}

}  // namespace vorlix::native
