#pragma once

#include <string>

#include "platform/ios/user_defaults.hpp"
#include "platform/ios/widget_bundle.hpp"
#include "platform/ios/widget_harness.hpp"

namespace widgets {

// A text for a person to look at: for every widget of the bundle that
// supports the request's family, its placeholder, snapshot, gallery snapshot
// and timeline with each entry's state and view; then every live activity
// found in the store (keys "<UUID>_kind"), with its lock-screen view, its
// Dynamic Island regions and what its timers read at the request's moment.
std::string widgetsReport(const ios::WidgetBundle& bundle, const ios::WidgetHarness::Request& request,
                          const ios::UserDefaults* store);

}  // namespace widgets
