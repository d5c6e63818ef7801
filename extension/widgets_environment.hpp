#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extension/study_calendar.hpp"
#include "extension/study_snapshot.hpp"
#include "extension/widget_strings.hpp"
#include "platform/ios/user_defaults.hpp"

namespace widgets {

// The extension's shared values. Each is created once, at its first use,
// thread-safely (concurrent first callers wait and get the same value), and
// only read afterwards. The program has one environment for its whole run.
class WidgetsEnvironment {
 public:
  struct Settings {
    // The app group's shared directory and identifier (a build setting
    // shared with the app and its host).
    std::filesystem::path storeDirectory;
    std::string appGroup;
    // The device's preferred languages, most preferred first.
    std::vector<std::string> preferredLanguages;
  };

  explicit WidgetsEnvironment(Settings settings);
  WidgetsEnvironment(const WidgetsEnvironment&) = delete;
  WidgetsEnvironment& operator=(const WidgetsEnvironment&) = delete;

  // The app group's store, or null when it cannot be opened: every key then
  // reads as missing.
  [[nodiscard]] const ios::UserDefaults* sharedDefaults() const;
  // In the device's zone at the first call.
  [[nodiscard]] const StudyCalendar& studyCalendar() const;
  // The snapshot of every placeholder and of the gallery without data; its
  // days are those of `now` at the first call.
  [[nodiscard]] const StudySnapshot& sample(const tk::DateTime& now) const;
  // The texts of the device's language (for the gallery's names).
  [[nodiscard]] const WidgetStrings& deviceStrings() const;
  // The first preferred language, or "fr" when the device lists none.
  [[nodiscard]] const std::string& deviceLanguage() const { return _deviceLanguage; }

 private:
  Settings _settings;
  std::string _deviceLanguage;

  mutable std::once_flag _defaultsOnce;
  mutable std::optional<ios::UserDefaults> _defaults;
  mutable std::once_flag _calendarOnce;
  mutable std::optional<StudyCalendar> _calendar;
  mutable std::once_flag _sampleOnce;
  mutable std::optional<StudySnapshot> _sample;
  mutable std::once_flag _stringsOnce;
  mutable std::optional<WidgetStrings> _deviceStrings;
};

}  // namespace widgets
