#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/uikit/ui_view.hpp"

typedef struct _cairo cairo_t;

namespace ios {

// The toolkit's rendering surface: the app's render tree at the page's size.
class TkSurfaceView : public UIView {
 public:
  using UIView::UIView;
  [[nodiscard]] std::string className() const override { return "TkSurfaceView"; }

  // The toolkit's painter, set by the host: draws the render tree into a
  // context whose units are this view's points, clipped to its bounds.
  std::function<void(cairo_t*)> painter;
};

}  // namespace ios
