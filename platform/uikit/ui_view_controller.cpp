/*
 * Presents and dismisses controllers as a chain: each one owns the controller it presents and
 * refers weakly to its presenter. Presenting links the two and puts the new view into the window;
 * dismissing takes out the views and cuts the links from the target upwards. Completions are
 * posted to the event loop, so they never run inside the call itself.
 */
#include "platform/uikit/ui_view_controller.hpp"

#include <utility>

#include "platform/uikit/ui_window.hpp"
#include "toolkit/async/event_loop.hpp"

namespace ios {

UIViewController::UIViewController(std::shared_ptr<UIView> view)
    : _view(view ? std::move(view) : std::make_shared<UIView>()) {}

void UIViewController::runLater(bool animated, std::function<void()> task) {
  if (!task) return;
  auto& loop = tk::EventLoop::current();
  if (animated) {
    loop.postAfter(kTransitionDuration, std::move(task));
  } else {
    loop.post(std::move(task));
  }
}

void UIViewController::present(std::shared_ptr<UIViewController> controller, bool animated,
                               std::function<void()> completion) {
  if (!controller || controller.get() == this || _presented || controller->presentingViewController()) return;
  _presented = controller;
  // Weak, because the presenter already owns the controller and a strong link back would keep both
  // alive forever.
  controller->_presenting = weak_from_this();
  // When the presenter's view is in no window the link is still made and the completion still
  // runs, but the view is added nowhere.
  if (auto* window = _view->window()) {
    controller->_view->setFrame(window->bounds());
    window->addSubview(controller->_view);
  }
  runLater(animated, std::move(completion));
}

void UIViewController::dismiss(bool animated, std::function<void()> completion) {
  auto target = _presented;
  UIViewController* owner = this;
  if (!target) {
    auto presenting = _presenting.lock();
    if (presenting) {
      target = presenting->_presented;
      owner = presenting.get();
    }
  }
  if (target) {
    // Everything above goes with it.
    for (auto c = target; c; c = c->_presented) c->_view->removeFromSuperview();
    // If A presents B and B presents C, dismissing on A unlinks B and C, while dismissing on B
    // unlinks only C. The next controller is moved out before the current one is let go, so the
    // walk never loses its place.
    for (auto c = target; c;) {
      auto next = std::exchange(c->_presented, nullptr);
      c->_presenting.reset();
      c = std::move(next);
    }
    owner->_presented.reset();
  }
  // The dismissed controller lives until its completion ran.
  runLater(animated, [target = std::move(target), completion = std::move(completion)] {
    if (completion) completion();
  });
}

}  // namespace ios
