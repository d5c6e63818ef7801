#pragma once

#include <cstdint>

namespace tk {
class PreferencesStore;
}

namespace quorvel {

// The once-a-day dismissal of the web-app card, per sheet, in the preference
// "sheetDesktopCtaDismissedBySheetIdJson": a JSON object from sheet ids to the
// local start of the day of their dismissal. Days are local days of the
// loop's clock.
class SheetContentDesktopCtaDismissal {
 public:
  static constexpr const char* kPreferenceKey = "sheetDesktopCtaDismissedBySheetIdJson";

  SheetContentDesktopCtaDismissal() = delete;
  // False when nothing readable is stored for the sheet or it was another day.
  static bool isDismissedTodayForSheet(const tk::PreferencesStore& preferences, std::int64_t sheetId);
  // Stores today for the sheet and drops every entry that is not of today.
  static void dismissForToday(tk::PreferencesStore& preferences, std::int64_t sheetId);
};

}  // namespace quorvel
