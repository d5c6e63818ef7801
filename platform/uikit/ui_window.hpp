#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/ui_touch.hpp"
#include "platform/uikit/ui_view.hpp"

namespace ios {

class UIWindowScene;
class UIViewController;

// A window of a scene: its frame in screen points, a level (higher levels
// are drawn above), the screen's scale, and touches it hands to the gesture
// recognizers of its own view.
class UIWindow : public UIView {
 public:
  explicit UIWindow(CGRect frame = {}) : UIView(frame) {}
  [[nodiscard]] std::string className() const override { return "UIWindow"; }
  UIWindow* window() override { return this; }

  [[nodiscard]] double windowLevel() const { return _level; }
  void setWindowLevel(double level) { _level = level; }
  [[nodiscard]] double screenScale() const { return _screenScale; }
  void setScreenScale(double scale) { _screenScale = scale; }
  [[nodiscard]] bool isKeyWindow() const { return _key; }
  // Makes this the scene's key window (the others lose it) and shows it.
  void makeKeyAndVisible();
  [[nodiscard]] UIWindowScene* windowScene() const { return _scene; }
  [[nodiscard]] std::shared_ptr<UIView> rootView() const { return _root.lock(); }
  // The root controller's view, filling the window.
  void setRootView(std::shared_ptr<UIView> view);
  // The controller whose view is the root view; presentations start there.
  [[nodiscard]] const std::shared_ptr<UIViewController>& rootViewController() const { return _rootController; }
  void setRootViewController(std::shared_ptr<UIViewController> controller);

  // Touch delivery, as the system does it: every recognizer of the window
  // sees the touches; a recognizer that ended or failed is reset once the
  // last touch is up.
  void sendTouchesBegan(const std::vector<const UITouch*>& touches);
  void sendTouchesMoved(const std::vector<const UITouch*>& touches);
  void sendTouchesEnded(const std::vector<const UITouch*>& touches);
  void sendTouchesCancelled(const std::vector<const UITouch*>& touches);
  [[nodiscard]] int touchesDown() const { return _down; }

 private:
  friend class UIWindowScene;
  void finishSequenceIfDone();

  double _level = 0;
  double _screenScale = 2;
  bool _key = false;
  UIWindowScene* _scene = nullptr;
  std::weak_ptr<UIView> _root;
  std::shared_ptr<UIViewController> _rootController;
  int _down = 0;
};

}  // namespace ios
