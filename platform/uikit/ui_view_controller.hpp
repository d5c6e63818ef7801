#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/uikit/ui_view.hpp"

namespace ios {

// A view controller: its view, and modal presentation. A presented
// controller's view joins the presenter's window above everything in it, at
// the window's size; dismissing takes it out again. Each completion runs in
// a task of the main loop, after the transition when animated. Controllers
// are shared objects (std::make_shared); a presenter owns what it presents.
// Main thread only.
class UIViewController : public std::enable_shared_from_this<UIViewController> {
 public:
  enum class ModalPresentationStyle { automatic, fullScreen, overFullScreen, overCurrentContext };
  static constexpr std::chrono::milliseconds kTransitionDuration{300};

  explicit UIViewController(std::shared_ptr<UIView> view = std::make_shared<UIView>());
  UIViewController(const UIViewController&) = delete;
  UIViewController& operator=(const UIViewController&) = delete;
  virtual ~UIViewController() = default;

  [[nodiscard]] const std::shared_ptr<UIView>& view() const noexcept { return _view; }

  [[nodiscard]] ModalPresentationStyle modalPresentationStyle() const { return _style; }
  void setModalPresentationStyle(ModalPresentationStyle style) { _style = style; }

  [[nodiscard]] const std::shared_ptr<UIViewController>& presentedViewController() const {
    return _presented;
  }
  [[nodiscard]] std::shared_ptr<UIViewController> presentingViewController() const { return _presenting.lock(); }

  // As the system does: a controller that already presents one, or one
  // that is itself already presented, presents nothing and its completion
  // never runs.
  void present(std::shared_ptr<UIViewController> controller, bool animated,
               std::function<void()> completion = nullptr);
  // Dismisses what this controller presents or, when it presents nothing,
  // this controller itself (with whatever it presents above). The
  // completion runs in any case.
  void dismiss(bool animated, std::function<void()> completion = nullptr);

 private:
  static void runLater(bool animated, std::function<void()> task);

  std::shared_ptr<UIView> _view;
  ModalPresentationStyle _style = ModalPresentationStyle::automatic;
  std::shared_ptr<UIViewController> _presented;
  std::weak_ptr<UIViewController> _presenting;
};

}  // namespace ios
