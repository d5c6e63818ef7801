#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The languages the backend can generate content in (the target language of
// a sheet, kept apart from the interface language).
enum class Language { fr, en, es, de, it, nl };

template <>
struct EnumDescriptor<Language> {
  static constexpr std::string_view typeName = "Language";
  static constexpr std::array<std::string_view, 6> names{"fr", "en", "es", "de", "it", "nl"};
};

namespace detail {
struct LanguageRow {
  std::string_view code;
  std::string_view targetName;
  std::string_view flag;
};
inline constexpr std::array<LanguageRow, 6> kLanguages{{
    {"fr", "French", "\U0001F1EB\U0001F1F7"},
    {"en", "English", "\U0001F1FA\U0001F1F8"},  // English shows the United States flag
    {"es", "Spanish", "\U0001F1EA\U0001F1F8"},
    {"de", "Deutsch", "\U0001F1E9\U0001F1EA"},  // stored target names depend on "Deutsch"
    {"it", "Italian", "\U0001F1EE\U0001F1F9"},
    {"nl", "Dutch", "\U0001F1F3\U0001F1F1"},
}};
}  // namespace detail

constexpr std::string_view code(Language language) {
  return detail::kLanguages[static_cast<std::size_t>(language)].code;
}
// The name under which the app keeps the chosen target language.
constexpr std::string_view targetName(Language language) {
  return detail::kLanguages[static_cast<std::size_t>(language)].targetName;
}
constexpr std::string_view flag(Language language) {
  return detail::kLanguages[static_cast<std::size_t>(language)].flag;
}

// Exact comparison: "FR" and "pt" give nothing.
constexpr std::optional<Language> languageFromCode(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  for (auto language : enumValues<Language>()) {
    if (code(language) == *value) return language;
  }
  return std::nullopt;
}

}  // namespace quorvel
