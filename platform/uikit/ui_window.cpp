/*
 * Manages a window's key state and root view, and passes touches to the recognizers attached to
 * the window itself. A running count of fingers down spans the touch calls: began raises it, ended
 * and cancelled lower it, and at zero the finished recognizers are made ready for the next
 * sequence. Setting a root controller goes through setting its view as the root view.
 */
#include "platform/uikit/ui_window.hpp"

#include "platform/uikit/ui_gesture_recognizer.hpp"
#include "platform/uikit/ui_view_controller.hpp"
#include "platform/uikit/ui_window_scene.hpp"

namespace ios {

CGPoint UITouch::locationIn(const UIView* view) const {
  if (!_window || !view || view == _window) return _location;
  return _window->convertPoint(_location, view);
}

void UIWindow::makeKeyAndVisible() {
  setHidden(false);
  if (_scene) {
    // This window is cleared along with the others, so its own flag has to be set after the loop.
    for (const auto& other : _scene->windows()) other->_key = false;
  }
  _key = true;
}

void UIWindow::setRootView(std::shared_ptr<UIView> view) {
  if (auto old = _root.lock()) old->removeFromSuperview();
  if (!view) return;
  // The size is taken once here; a later change of the window's frame does not reach the root
  // view.
  view->setFrame(bounds());
  _root = view;
  addSubview(std::move(view));
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
  _rootController = std::move(controller);
  setRootView(_rootController ? _rootController->view() : nullptr);
}

namespace ui_window_detail {
// A copy: a recognizer may detach itself while it handles the touches.
std::vector<std::shared_ptr<UIGestureRecognizer>> recognizersOf(const UIWindow& window) {
  return window.gestureRecognizers();
}
}  // namespace ui_window_detail

void UIWindow::sendTouchesBegan(const std::vector<const UITouch*>& touches) {
  // Counted before the recognizers are called, so one that reads touchesDown() already sees the
  // new fingers.
  _down += static_cast<int>(touches.size());
  for (const auto& r : ui_window_detail::recognizersOf(*this)) r->touchesBegan(touches);
}

void UIWindow::sendTouchesMoved(const std::vector<const UITouch*>& touches) {
  for (const auto& r : ui_window_detail::recognizersOf(*this)) r->touchesMoved(touches);
}

void UIWindow::sendTouchesEnded(const std::vector<const UITouch*>& touches) {
  // Held at zero, so an end without a matching began cannot push the count negative and spoil the
  // next sequence.
  _down = std::max(0, _down - static_cast<int>(touches.size()));
  for (const auto& r : ui_window_detail::recognizersOf(*this)) r->touchesEnded(touches);
  finishSequenceIfDone();
}

void UIWindow::sendTouchesCancelled(const std::vector<const UITouch*>& touches) {
  _down = std::max(0, _down - static_cast<int>(touches.size()));
  for (const auto& r : ui_window_detail::recognizersOf(*this)) r->touchesCancelled(touches);
  finishSequenceIfDone();
}

// With two fingers down, lifting one leaves the count at 1 and nothing is reset; lifting the
// second brings it to 0. Recognizers in any state other than ended, failed or cancelled are left
// as they are.
void UIWindow::finishSequenceIfDone() {
  if (_down > 0) return;
  for (const auto& r : ui_window_detail::recognizersOf(*this)) {
    using S = UIGestureRecognizer::State;
    if (r->state() == S::ended || r->state() == S::failed || r->state() == S::cancelled) {
      r->reset();
      r->setState(S::possible);
    }
  }
}

}  // namespace ios
