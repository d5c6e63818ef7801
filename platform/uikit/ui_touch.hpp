#pragma once

#include "platform/uikit/cg_geometry.hpp"
#include "platform/uikit/ui_view.hpp"

namespace ios {

class UIWindow;

// One finger on the screen, the same object from its start to its end; its
// location is kept in its window's points.
class UITouch {
 public:
  UITouch(UIWindow* window, CGPoint locationInWindow) : _window(window), _location(locationInWindow) {}

  [[nodiscard]] UIWindow* window() const { return _window; }
  void moveTo(CGPoint locationInWindow) { _location = locationInWindow; }
  // In `view`'s points; null means the window's.
  [[nodiscard]] CGPoint locationIn(const UIView* view) const;

 private:
  UIWindow* _window;
  CGPoint _location;
};

}  // namespace ios
