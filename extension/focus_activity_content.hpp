#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "extension/live_activities_app_attributes.hpp"
#include "toolkit/base/date_time.hpp"

namespace ios {
class UserDefaults;
}

namespace widgets {

// A focus session as the store holds it for one render of the activity.
// Each item lies under "<ID>_<name>", the id in upper case.
struct FocusActivityContent {
  // "timer", "stopwatch" or "pomodoro".
  std::string mode;
  // The mode's label, shown beside the brand.
  std::string tag;
  // Under the timer, or the closing message once ended.
  std::string subtitle;
  // Counts up from startDate (stopwatch) instead of down to endDate.
  bool isCountUp = false;
  bool ended = false;
  tk::DateTime endDate = tk::DateTime::utc(1970);
  tk::DateTime startDate = tk::DateTime::utc(1970);
  // Pomodoro progress: leading dots filled, and how many sessions in all.
  std::int64_t sessionIndex = 0;
  std::int64_t sessionTotal = 0;

  // Missing items read as the empty text, false, 1970-01-01 and 0; so does
  // everything when there is no store. A date is milliseconds since 1970
  // (integer or real); one the calendar cannot hold (not finite, or more
  // than about 25,000 years from 1970) reads as missing.
  static FocusActivityContent read(const ios::UserDefaults* store, const LiveActivitiesAppAttributes& attributes);

  friend bool operator==(const FocusActivityContent&, const FocusActivityContent&) = default;
};

// "<ID>_<name>".
std::string entryKey(const LiveActivitiesAppAttributes& attributes, std::string_view name);
// The text under the item's key, or the empty text.
std::string storedText(const ios::UserDefaults* store, const LiveActivitiesAppAttributes& attributes,
                       std::string_view name);
// Only a kind of exactly "focus" is shown.
bool isFocusActivity(const ios::UserDefaults* store, const LiveActivitiesAppAttributes& attributes);

}  // namespace widgets
