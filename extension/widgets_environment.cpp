/*
 * Creates the extension's shared values on demand, each behind its own once_flag. The accessors
 * return references or pointers into the environment, so these stay valid only as long as it
 * lives. A first call to sample also creates the calendar and thereby fixes its zone.
 */
#include "extension/widgets_environment.hpp"

#include <utility>

#include "toolkit/base/local_zone.hpp"

namespace widgets {

// _deviceLanguage is read from _settings, not from the moved-from parameter, so _settings must
// stay declared before it.
WidgetsEnvironment::WidgetsEnvironment(Settings settings)
    : _settings{std::move(settings)},
      _deviceLanguage{_settings.preferredLanguages.empty() ? "fr" : _settings.preferredLanguages.front()} {}

const ios::UserDefaults* WidgetsEnvironment::sharedDefaults() const {
  // A store that could not be opened is not tried again: the flag is set all the same, and later
  // calls keep returning null.
  std::call_once(_defaultsOnce, [this] {
    if (auto suite = ios::UserDefaults::suite(_settings.storeDirectory, _settings.appGroup)) {
      _defaults = std::move(*suite);
    }
  });
  return _defaults ? &*_defaults : nullptr;
}

const StudyCalendar& WidgetsEnvironment::studyCalendar() const {
  std::call_once(_calendarOnce, [this] { _calendar.emplace(tk::LocalZone::current()); });
  return *_calendar;
}

const StudySnapshot& WidgetsEnvironment::sample(const tk::DateTime& now) const {
  std::call_once(_sampleOnce, [this, &now] {
    const auto& calendar = studyCalendar();
    const auto today = calendar.dayOf(now);
    // Only the dates follow the current day. The flags and minutes are fixed, so the first four
    // days of the week show study on whatever weekday the sample is made.
    _sample = StudySnapshot{_deviceLanguage,
                            "Ivrelle",
                            12,
                            StudyCalendar::formatDay(today),
                            StudyCalendar::formatDay(today.startOfWeek()),
                            {true, true, true, true, false, false, false},
                            {25, 40, 18, 32, 0, 0, 0},
                            14};
  });
  return *_sample;
}

const WidgetStrings& WidgetsEnvironment::deviceStrings() const {
  std::call_once(_stringsOnce, [this] { _deviceStrings = WidgetStrings::of(_deviceLanguage); });
  return *_deviceStrings;
}

}  // namespace widgets
