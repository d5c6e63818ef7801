/*
 * Keeps the view tree, converts points between views, and holds the values and gesture recognizers
 * attached to a view. A superview owns its subviews through shared pointers, while the links back
 * up are raw, so each change of the tree has to update both sides. Recognizers follow the same
 * pattern. Conversion walks the superview links, going out to the screen and then in to the
 * target.
 */
#include "platform/uikit/ui_view.hpp"

#include <algorithm>

#include "platform/uikit/ui_gesture_recognizer.hpp"

namespace ios {

UIView::UIView(CGRect frame) : _frame(frame) {}

UIView::~UIView() {
  // Subviews and recognizers are shared and may outlive this view, so their raw back pointers are
  // cleared here or they would dangle.
  for (auto& view : _subviews) view->_superview = nullptr;
  for (auto& recognizer : _recognizers) recognizer->_view = nullptr;
}

void UIView::addSubview(std::shared_ptr<UIView> view) {
  if (!view || view.get() == this) return;
  auto keep = view;
  // Leaving the earlier superview first also covers a view that is already here: it is erased,
  // then appended, and so ends up on top without a duplicate entry.
  view->removeFromSuperview();
  view->_superview = this;
  _subviews.push_back(std::move(keep));
}

void UIView::removeFromSuperview() {
  if (!_superview) return;
  auto& siblings = _superview->_subviews;
  UIView* parent = _superview;
  _superview = nullptr;
  // Erasing may drop the last owner of this view: nothing of it is used after.
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
  if (it != siblings.end()) parent->_subviews.erase(it);
}

UIWindow* UIView::window() { return _superview ? _superview->window() : nullptr; }

// Adds frame origin minus bounds origin at each level. For a view at (10, 20) in a superview at
// (0, 50) scrolled to (0, 100), the point (5, 5) becomes (15, 25) and then (15, -25).
CGPoint UIView::toScreen(CGPoint p) const {
  for (const UIView* v = this; v; v = v->_superview) {
    p.x += v->_frame.origin.x - v->_boundsOrigin.x;
    p.y += v->_frame.origin.y - v->_boundsOrigin.y;
  }
  return p;
}

CGPoint UIView::fromScreen(CGPoint p) const {
  std::vector<const UIView*> chain;
  for (const UIView* v = this; v; v = v->_superview) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    p.x -= (*it)->_frame.origin.x - (*it)->_boundsOrigin.x;
    p.y -= (*it)->_frame.origin.y - (*it)->_boundsOrigin.y;
  }
  return p;
}

CGPoint UIView::convertPoint(CGPoint point, const UIView* to) const {
  const CGPoint screen = toScreen(point);
  return to ? to->fromScreen(screen) : screen;
}

CGRect UIView::convertRect(const CGRect& rect, const UIView* to) const {
  if (rect.isNull()) return rect;
  // Conversion only shifts and never scales, so the size carries over as it is.
  return {convertPoint(rect.origin, to), rect.size};
}

void UIView::setAssociatedValue(const void* key, std::any value) {
  for (auto& [k, v] : _associated) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  _associated.emplace_back(key, std::move(value));
}

// A key whose stored value is empty reads as missing. The pointer leads into the vector, so adding
// another key may invalidate it.
const std::any* UIView::associatedValue(const void* key) const {
  for (const auto& [k, v] : _associated) {
    if (k == key) return v.has_value() ? &v : nullptr;
  }
  return nullptr;
}

void UIView::addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer) {
  if (!recognizer) return;
  if (recognizer->_view) recognizer->_view->removeGestureRecognizer(recognizer.get());
  recognizer->_view = this;
  _recognizers.push_back(std::move(recognizer));
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
  auto it = std::find_if(_recognizers.begin(), _recognizers.end(),
                         [recognizer](const auto& r) { return r.get() == recognizer; });
  if (it == _recognizers.end()) return;
  // This copy keeps the recognizer alive past the erase, since its back pointer is still to be
  // cleared.
  auto keep = *it;
  _recognizers.erase(it);
  keep->_view = nullptr;
}

}  // namespace ios
