#pragma once

#include <optional>
#include <string_view>

namespace quorvel {

// A label of the reference data in up to five languages (data, not a
// translation key). French and English are always there.
struct L10n {
  std::string_view fr;
  std::string_view en;
  std::optional<std::string_view> es;
  std::optional<std::string_view> de;
  std::optional<std::string_view> nl;

  // The label for an interface language: French for "fr"; Spanish, German or
  // Dutch when present, else English; English for any other language.
  [[nodiscard]] constexpr std::string_view of(std::string_view languageCode) const {
    if (languageCode == "fr") return fr;
    if (languageCode == "es") return es.value_or(en);
    if (languageCode == "de") return de.value_or(en);
    if (languageCode == "nl") return nl.value_or(en);
    return en;
  }

  friend constexpr bool operator==(const L10n&, const L10n&) = default;
};

}  // namespace quorvel
