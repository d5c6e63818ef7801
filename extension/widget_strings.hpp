#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace widgets {

// The home-screen widgets' own texts in one language, independent of the
// app's translation files. The "%d" formats take one integer.
struct WidgetStrings {
  std::string streakTitle;
  std::string timeTitle;
  std::string streakDescription;
  std::string timeDescription;
  std::string daysFormat;
  std::string dayFormat;
  std::string doneToday;
  std::string atRisk;
  std::string atRiskEvening;
  std::string lost;
  std::string empty;
  std::string today;
  std::string thisWeek;
  std::string sheetsFormat;
  std::string sheetFormat;
  std::string activeDaysFormat;
  // Monday first.
  std::array<std::string, 7> dayLetters;

  // The texts of a language code such as "fr", "en-GB" or "de": its first
  // two characters, in any case, choose English ("en"), German ("de"),
  // Spanish ("es") or Dutch ("nl"); anything else, the empty code included,
  // gives French.
  static WidgetStrings of(std::string_view languageCode);
};

// The format with every "%d" replaced by the number.
std::string formatCount(std::string_view format, std::int64_t count);

// "0 min", "59 min", "1 h", "1 h 01", "10 h"; up to 59 (negative values
// included) in minutes, else hours and the remaining minutes on two digits.
std::string formatMinutes(std::int64_t minutes);

}  // namespace widgets
