/*
 * Keeps a map from sheet id to dismissal day as JSON text in one preference. Both entry points
 * read the whole map and compare days as local midnights; a dismissal then writes the map back
 * without outdated entries. Nothing is cached, so each call works from the current preference and
 * clock.
 */
#include "app/lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_desktop_cta_dismissal.hpp"

#include <map>
#include <optional>
#include <string>

#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel {

namespace desktop_cta_dismissal_detail {

using Dismissals = std::map<std::string, std::string>;

// Makes two moments of one day compare equal: 09:15 and 23:40 both become 00:00. Converting to
// local time comes first, because a UTC time can fall on another calendar day.
tk::DateTime startOfDay(const tk::DateTime& time) {
  const auto local = time.toLocal();
  return tk::DateTime::local(local.year(), local.month(), local.day());
}

// Anything but a JSON object reads as nothing dismissed.
Dismissals readMap(const tk::PreferencesStore& preferences) {
  Dismissals map;
  const auto text = preferences.getString(SheetContentDesktopCtaDismissal::kPreferenceKey);
  if (!text || text->empty()) return map;
  // Exceptions are turned off here, so broken text yields a discarded value, which the next check
  // turns into an empty map.
  const auto json = nlohmann::json::parse(*text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return map;
  // Reading a non-string value as a string would throw, so such a value is kept as its JSON text
  // and left to the date check.
  for (const auto& [key, value] : json.items()) map[key] = value.is_string() ? value.get<std::string>() : value.dump();
  return map;
}

// `today` must already be a start of day, or nothing matches. Text that does not parse as a date
// counts as another day.
bool isToday(const std::string& stored, const tk::DateTime& today) {
  const auto parsed = tk::DateTime::parse(stored);
  return parsed && startOfDay(*parsed) == today;
}

}  // namespace desktop_cta_dismissal_detail

bool SheetContentDesktopCtaDismissal::isDismissedTodayForSheet(const tk::PreferencesStore& preferences,
                                                               std::int64_t sheetId) {
  using namespace desktop_cta_dismissal_detail;  // NOLINT(google-build-using-namespace)
  const auto map = readMap(preferences);
  const auto found = map.find(std::to_string(sheetId));
  return found != map.end() && isToday(found->second, startOfDay(ClockUtil::nowLocal()));
}

void SheetContentDesktopCtaDismissal::dismissForToday(tk::PreferencesStore& preferences, std::int64_t sheetId) {
  using namespace desktop_cta_dismissal_detail;  // NOLINT(google-build-using-namespace)
  // One clock reading serves both the new entry and the filter below, so they agree even if
  // midnight passes during the call.
  const auto today = startOfDay(ClockUtil::nowLocal());
  auto map = readMap(preferences);
  map[std::to_string(sheetId)] = today.toIso8601String();
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : map) {
    if (isToday(value, today)) out[key] = value;
  }
  preferences.setString(kPreferenceKey, out.dump());
}

}  // namespace quorvel
