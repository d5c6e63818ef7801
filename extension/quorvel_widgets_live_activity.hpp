#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "extension/focus_activity_content.hpp"
#include "extension/live_activities_app_attributes.hpp"
#include "extension/view_nodes.hpp"
#include "extension/widgets_environment.hpp"
#include "platform/ios/activity_configuration.hpp"

namespace widgets {

// The focus live activity on the lock screen and in the Dynamic Island.
// Every presentation reads the store afresh and shows only activities whose
// kind is "focus"; the timer is a system timer text, never computed here.
class QuorvelWidgetsLiveActivity {
 public:
  static ios::ActivityConfiguration configuration(std::shared_ptr<const WidgetsEnvironment> environment);

  static ios::LockScreenPresentation lockScreen(const ios::UserDefaults* store,
                                                const LiveActivitiesAppAttributes& attributes);
  static ios::DynamicIsland dynamicIsland(const ios::UserDefaults* store,
                                          const LiveActivitiesAppAttributes& attributes);
};

// The session's symbol: the check mark once ended, else the mode's.
std::string focusSymbol(const FocusActivityContent& content);
// The mode's symbol, even once ended (the lock-screen header).
std::string focusModeSymbol(const FocusActivityContent& content);
// Counting up from startDate for a stopwatch; otherwise down to endDate over
// an interval that starts at the earlier of the two dates.
tk::RenderNode focusTimerText(const FocusActivityContent& content, const Font& font);
tk::RenderNode focusLockScreenView(const FocusActivityContent& content);
// min(total, 6) dots, the first `index` in the accent colour.
tk::RenderNode focusSessionDots(std::int64_t index, std::int64_t total);
ios::DynamicIsland focusDynamicIsland(const FocusActivityContent& content);

}  // namespace widgets
