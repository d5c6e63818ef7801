#pragma once

#include <memory>
#include <utility>

#include "platform/uikit/ui_hosting_view.hpp"
#include "platform/uikit/ui_view_controller.hpp"

namespace ios {

// A view controller whose view shows a declarative render tree.
class UIHostingController : public UIViewController {
 public:
  explicit UIHostingController(tk::WidgetPtr rootView)
      : UIViewController(std::make_shared<UIHostingView>(std::move(rootView))),
        _hostingView(std::static_pointer_cast<UIHostingView>(UIViewController::view())) {}

  [[nodiscard]] const std::shared_ptr<UIHostingView>& view() const noexcept { return _hostingView; }
  [[nodiscard]] const tk::WidgetPtr& rootView() const noexcept { return _hostingView->rootView(); }
  // Takes effect at the view's next layout.
  void setRootView(tk::WidgetPtr rootView) { _hostingView->setRootView(std::move(rootView)); }

 private:
  std::shared_ptr<UIHostingView> _hostingView;
};

}  // namespace ios
