/*
 * Keeps the chosen theme mode in the preferences under its name, and converts an older yes/no dark
 * setting to that form when loaded.
 */
#include "app/lib/domains/shared/managers/theme_manager.hpp"

#include <utility>

namespace quorvel {

ThemeManager::ThemeManager(std::shared_ptr<tk::PreferencesStore> preferences) : _preferences(std::move(preferences)) {
  loadThemeMode();
}

std::string_view ThemeManager::nameOf(tk::ThemeMode mode) {
  switch (mode) {
    case tk::ThemeMode::light:
      return "light";
    case tk::ThemeMode::dark:
      return "dark";
    case tk::ThemeMode::system:
      break;
  }
  return "system";
}

std::optional<tk::ThemeMode> ThemeManager::fromName(std::string_view name) {
  // Searches through nameOf, so the names are spelled in one place.
  for (auto mode : {tk::ThemeMode::system, tk::ThemeMode::light, tk::ThemeMode::dark}) {
    if (nameOf(mode) == name) return mode;
  }
  return std::nullopt;
}

void ThemeManager::loadThemeMode() {
  if (auto stored = _preferences->getString(kThemeModeKey)) {
    // An unknown stored name gives the system mode, and the old setting is not consulted.
    _themeMode = fromName(*stored).value_or(tk::ThemeMode::system);
    return;
  }
  if (auto legacyDark = _preferences->getBool(kLegacyDarkModeKey)) {
    _themeMode = *legacyDark ? tk::ThemeMode::dark : tk::ThemeMode::light;
    // The new key is written before the old one is removed, so a stored `true` becomes "dark" and
    // is converted once.
    _preferences->setString(kThemeModeKey, nameOf(_themeMode));
    _preferences->remove(kLegacyDarkModeKey);
  }
}

void ThemeManager::setThemeMode(tk::ThemeMode mode) {
  _themeMode = mode;
  notifyListeners();
  _preferences->setString(kThemeModeKey, nameOf(mode));
  _preferences->remove(kLegacyDarkModeKey);
}

}  // namespace quorvel
