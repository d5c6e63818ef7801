/*
 * Holds the widgets' texts in five languages and the formatters that put numbers into text.
 * WidgetStrings::of builds a new table at each call from the start of the language code, and
 * formatCount then fills one of its formats. formatCount does not choose between singular and
 * plural, so the caller must pick dayFormat or daysFormat itself. formatMinutes uses the same
 * units in every language and needs no table.
 */
#include "extension/widget_strings.hpp"

#include <fmt/format.h>

namespace widgets {

namespace {

// The texts are matched to the fields of WidgetStrings by position. All but the last are plain
// strings, so two swapped lines would still compile and show the wrong text. A new field needs its
// line at the same place in all five functions.
WidgetStrings english() {
  return {"Study streak",
          "Study time",
          "Your streak, your week, and a nudge before it ends.",
          "Minutes you studied each day this week.",
          "%d days",
          "%d day",
          "Done for today",
          "Study today to keep it",
          "Last hours to keep your streak!",
          "Start a new streak today",
          "Open Quorvel to sync",
          "Today",
          "This week",
          "%d sheets",
          "%d sheet",
          "%d/7 days",
          {"M", "T", "W", "T", "F", "S", "S"}};
}

// Letters repeat within a week (M, D and S here), so a day is known by its position in the array
// and not by its letter.
WidgetStrings german() {
  return {"Lernserie",
          "Lernzeit",
          "Deine Serie, deine Woche und eine Erinnerung, bevor sie endet.",
          "Deine Lernminuten an jedem Tag dieser Woche.",
          "%d Tage",
          "%d Tag",
          "Für heute erledigt",
          "Lerne heute, um sie zu halten",
          "Letzte Stunden für deine Serie!",
          "Starte heute eine neue Serie",
          "Öffne Quorvel zum Synchronisieren",
          "Heute",
          "Diese Woche",
          "%d Karteikarten",
          "%d Karteikarte",
          "%d/7 Tage",
          {"M", "D", "M", "D", "F", "S", "S"}};
}

// X is the usual Spanish letter for Wednesday, which keeps it apart from Tuesday's M.
WidgetStrings spanish() {
  return {"Racha de estudio",
          "Tiempo de estudio",
          "Tu racha, tu semana y un aviso antes de que se acabe.",
          "Minutos de estudio de cada día de esta semana.",
          "%d días",
          "%d día",
          "¡Hecho por hoy!",
          "Estudia hoy para mantenerla",
          "¡Últimas horas para tu racha!",
          "Empieza una nueva racha hoy",
          "Abre Quorvel para sincronizar",
          "Hoy",
          "Esta semana",
          "%d fichas",
          "%d ficha",
          "%d/7 días",
          {"L", "M", "X", "J", "V", "S", "D"}};
}

WidgetStrings dutch() {
  return {"Leerreeks",
          "Leertijd",
          "Je reeks, je week en een seintje voordat hij eindigt.",
          "Je leerminuten per dag deze week.",
          "%d dagen",
          "%d dag",
          "Klaar voor vandaag",
          "Leer vandaag om hem te houden",
          "Laatste uren voor je reeks!",
          "Begin vandaag een nieuwe reeks",
          "Open Quorvel om te synchroniseren",
          "Vandaag",
          "Deze week",
          "%d samenvattingen",
          "%d samenvatting",
          "%d/7 dagen",
          {"M", "D", "W", "D", "V", "Z", "Z"}};
}

// Also the table for codes that match no other language, so its texts can appear on devices set to
// any of those.
WidgetStrings french() {
  return {"Série de révision",
          "Temps de révision",
          "Ta série, ta semaine et un rappel avant qu'elle ne s'arrête.",
          "Tes minutes de révision chaque jour de la semaine.",
          "%d jours",
          "%d jour",
          "Révision du jour faite",
          "Révise aujourd'hui pour la garder",
          "Dernières heures pour ta série !",
          "Lance une nouvelle série aujourd'hui",
          "Ouvre Quorvel pour synchroniser",
          "Aujourd'hui",
          "Cette semaine",
          "%d fiches",
          "%d fiche",
          "%d/7 jours",
          {"L", "M", "M", "J", "V", "S", "D"}};
}

}  // namespace

// A code shorter than two bytes is kept whole, since substr limits the length to what is there:
// "e" stays "e" and matches none of the comparisons. What follows the prefix is never looked at,
// so "eN_gb" becomes "en" and gives English.
WidgetStrings WidgetStrings::of(std::string_view languageCode) {
  // Bytes, not characters: a code is ASCII, and anything else falls to French anyway.
  std::string prefix{languageCode.substr(0, 2)};
  // Only A to Z are lowered, by hand, so the result does not depend on the locale and other bytes
  // pass unchanged.
  for (auto& c : prefix) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (prefix == "en") return english();
  if (prefix == "de") return german();
  if (prefix == "es") return spanish();
  if (prefix == "nl") return dutch();
  return french();
}

// Copies the format byte by byte and puts the number in place of each placeholder: "%d/7 days"
// with 4 gives "4/7 days". This is not printf, so any other percent sign is copied as it stands
// and a format without a placeholder comes back unchanged.
std::string formatCount(std::string_view format, std::int64_t count) {
  const auto number = std::to_string(count);
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // At the last byte substr returns a single character, so the comparison fails without reading
    // past the end.
    if (format.substr(i, 2) == "%d") {
      out += number;
      // Steps over the percent sign, and the loop's own step over the "d", which would otherwise
      // be copied after the number.
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string formatMinutes(std::int64_t minutes) {
  // Negative values have to leave here. Further down, -90 would split into -1 and -30 and read "-1
  // h -30".
  if (minutes <= 59) return fmt::format("{} min", minutes);
  // 125 gives 2 hours and 5 minutes, written "2 h 05"; 600 leaves no rest and reads "10 h". Hours
  // are not carried into days, so 1500 reads "25 h".
  const auto hours = minutes / 60;
  const auto rest = minutes % 60;
  if (rest == 0) return fmt::format("{} h", hours);
  return fmt::format("{} h {:02}", hours, rest);
}

}  // namespace widgets
