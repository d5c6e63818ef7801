#pragma once

#include <variant>
#include <vector>

#include "platform/ios/activity_configuration.hpp"
#include "platform/ios/static_configuration.hpp"

namespace ios {

using Widget = std::variant<StaticConfiguration, ActivityConfiguration>;

// The widgets an extension serves, in the order its bundle lists them.
struct WidgetBundle {
  std::vector<Widget> widgets;
};

}  // namespace ios
