#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ios {
class UserDefaults;
}

namespace widgets {

// The key under which the app's host stores the snapshot text in the
// app-group store.
inline constexpr std::string_view kSnapshotKey = "home_widget_snapshot";

// What the app last wrote about the user's study: one JSON object.
struct StudySnapshot {
  // The language of the app's profile; chooses the texts.
  std::string lang;
  std::string firstName;
  // Consecutive study days counted up to lastActiveDay.
  std::int64_t streak = 0;
  // "yyyy-MM-dd": the local calendar day of the last study activity.
  std::string lastActiveDay;
  // "yyyy-MM-dd": the Monday of the week that activeDays and minutes describe.
  std::string weekStart;
  // Monday first; the writer sends seven, readers take up to seven.
  std::vector<bool> activeDays;
  std::vector<std::int64_t> minutes;
  std::int64_t sheetCount = 0;

  // Strict: every key present with exactly its JSON type (integers must be
  // integers in the 64-bit range, not reals; array items of the array's
  // type), else nullopt. Other keys are ignored; names match exactly.
  static std::optional<StudySnapshot> decode(std::string_view jsonText);
  // Compact JSON with the keys in the order above.
  [[nodiscard]] std::string encode() const;

  friend bool operator==(const StudySnapshot&, const StudySnapshot&) = default;
};

// The snapshot in the store, or nullopt when there is none, no store, or
// the text does not decode. Nothing is reported.
std::optional<StudySnapshot> loadSnapshot(const ios::UserDefaults* store);

}  // namespace widgets
