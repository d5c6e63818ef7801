#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// Text helpers for the dates shown on sheet and podcast cards.
class DateStringFormatter {
 public:
  DateStringFormatter() = delete;

  // The first character (a letter with its combining accents) in upper case,
  // the rest unchanged ("lundi" gives "Lundi"); an empty text stays empty.
  static std::string capitalize(std::string_view text);
  // Accented Latin letters replaced by their plain letter ("Évian" gives "Evian");
  // letters such as Æ and œ stay.
  static std::string withoutAccents(std::string_view text);
  // A text that starts with a "yyyy-MM-dd" date (an ISO-8601 time may follow, and
  // is ignored) written "EEEE d MMM" in French: "2024-03-04" gives "lundi 4 mars".
  // Anything else gives "Invalid date".
  static std::string toFormattedDateString(std::string_view text);
};

}  // namespace quorvel
