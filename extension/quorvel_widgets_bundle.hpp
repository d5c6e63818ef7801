#pragma once

#include <memory>

#include "extension/widgets_environment.hpp"
#include "platform/ios/widget_bundle.hpp"

namespace widgets {

// The extension's main type: its widgets, in this order, the study-streak
// and study-time widgets (one provider serves both) and the focus live
// activity.
class QuorvelWidgetsBundle {
 public:
  static ios::WidgetBundle body(std::shared_ptr<const WidgetsEnvironment> environment);
};

}  // namespace widgets
