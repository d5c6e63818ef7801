#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/uikit/cg_geometry.hpp"
#include "platform/uikit/cg_image.hpp"
#include "platform/uikit/ui_color.hpp"

namespace ios {

class UIWindow;
class UIGestureRecognizer;

// A view of the UIKit stand-in: a frame in its superview's points, bounds
// whose size follows the frame, visibility, clipping, subviews drawn in order
// (later ones above), layer contents and values other code associates with it.
// Views are shared objects: make them with std::make_shared; a superview owns
// its subviews.
class UIView : public std::enable_shared_from_this<UIView> {
 public:
  explicit UIView(CGRect frame = {});
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;
  virtual ~UIView();

  // The runtime class name, as code that matches classes by name reads it.
  [[nodiscard]] virtual std::string className() const { return "UIView"; }

  [[nodiscard]] const CGRect& frame() const { return _frame; }
  void setFrame(const CGRect& frame) { _frame = frame; }
  [[nodiscard]] CGRect bounds() const { return {_boundsOrigin, _frame.size}; }
  // Scrolling moves the bounds' origin.
  void setBoundsOrigin(CGPoint origin) { _boundsOrigin = origin; }

  [[nodiscard]] bool isHidden() const { return _hidden; }
  void setHidden(bool hidden) { _hidden = hidden; }
  [[nodiscard]] double alpha() const { return _alpha; }
  void setAlpha(double alpha) { _alpha = alpha; }
  // None draws nothing behind the view's content.
  [[nodiscard]] const std::optional<UIColor>& backgroundColor() const { return _backgroundColor; }
  void setBackgroundColor(std::optional<UIColor> color) { _backgroundColor = color; }
  [[nodiscard]] bool clipsToBounds() const { return _clipsToBounds; }
  void setClipsToBounds(bool clips) { _clipsToBounds = clips; }
  [[nodiscard]] bool isUserInteractionEnabled() const { return _userInteractionEnabled; }
  void setUserInteractionEnabled(bool enabled) { _userInteractionEnabled = enabled; }

  [[nodiscard]] const std::vector<std::shared_ptr<UIView>>& subviews() const { return _subviews; }
  [[nodiscard]] UIView* superview() const { return _superview; }
  // Moves `view` from any earlier superview to the top of this one's.
  void addSubview(std::shared_ptr<UIView> view);
  void removeFromSuperview();
  // The window this view is in (itself for a window), or null.
  [[nodiscard]] virtual UIWindow* window();

  // Between this view's coordinates and another's; null means the screen.
  [[nodiscard]] CGPoint convertPoint(CGPoint point, const UIView* to) const;
  [[nodiscard]] CGRect convertRect(const CGRect& rect, const UIView* to) const;

  // The layer's contents: an image for image-backed views, else none.
  [[nodiscard]] const std::shared_ptr<const CGImage>& layerContents() const { return _layerContents; }
  void setLayerContents(std::shared_ptr<const CGImage> contents) { _layerContents = std::move(contents); }

  // Values kept on the view under a key's address (an associated object).
  void setAssociatedValue(const void* key, std::any value);
  [[nodiscard]] const std::any* associatedValue(const void* key) const;

  [[nodiscard]] const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
    return _recognizers;
  }
  void addGestureRecognizer(std::shared_ptr<UIGestureRecognizer> recognizer);
  void removeGestureRecognizer(const UIGestureRecognizer* recognizer);

 private:
  [[nodiscard]] CGPoint toScreen(CGPoint p) const;
  [[nodiscard]] CGPoint fromScreen(CGPoint p) const;

  CGRect _frame;
  CGPoint _boundsOrigin;
  bool _hidden = false;
  double _alpha = 1;
  std::optional<UIColor> _backgroundColor;
  bool _clipsToBounds = false;
  bool _userInteractionEnabled = true;
  std::vector<std::shared_ptr<UIView>> _subviews;
  UIView* _superview = nullptr;
  std::shared_ptr<const CGImage> _layerContents;
  std::vector<std::pair<const void*, std::any>> _associated;
  std::vector<std::shared_ptr<UIGestureRecognizer>> _recognizers;
};

}  // namespace ios
