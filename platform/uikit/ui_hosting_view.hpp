#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/ui_view.hpp"
#include "toolkit/ui/widget.hpp"

namespace ios {

// The view of a UIHostingController: lays its render tree out with the
// toolkit's layout at its own size and shows, at their frames in tree order,
// a CGDrawingView per text, an ImageLayerView per loaded image and, per
// representable node, the view its factory made (above the node's content).
// Layout happens in `layoutSubviews`, which replaces these subviews; views
// added by other code are kept below them.
class UIHostingView : public UIView {
 public:
  explicit UIHostingView(tk::WidgetPtr rootView, CGRect frame = {});
  ~UIHostingView() override;
  [[nodiscard]] std::string className() const override { return "SwiftUI._UIHostingView"; }

  [[nodiscard]] const tk::WidgetPtr& rootView() const noexcept { return _rootView; }
  void setRootView(tk::WidgetPtr rootView) { _rootView = std::move(rootView); }

  // Builds and lays the tree out in a frame of its own on the calling
  // thread's loop (the main thread). A failed build leaves the views of what
  // did build; the error is kept for `lastLayoutError`.
  void layoutSubviews();
  [[nodiscard]] std::exception_ptr lastLayoutError() const noexcept { return _lastError; }

 private:
  struct Representable {
    std::string viewKind;
    std::shared_ptr<UIView> view;
  };

  tk::WidgetPtr _rootView;
  std::vector<std::shared_ptr<UIView>> _shown;
  // The representables' views, in tree order, kept between layouts.
  std::vector<Representable> _representables;
  std::exception_ptr _lastError;
};

}  // namespace ios
