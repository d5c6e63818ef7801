#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/base/preferences_store.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace quorvel {

// The theme mode the user chose (system, light or dark), kept under the
// preference "themeMode" by its name. A choice stored by older versions as the
// boolean "isDarkMode" is carried over once and removed.
class ThemeManager final : public tk::ChangeNotifier {
 public:
  static constexpr std::string_view kThemeModeKey = "themeMode";
  static constexpr std::string_view kLegacyDarkModeKey = "isDarkMode";

  // Reads the stored mode at once (the store is synchronous), so the first
  // frame already has it.
  explicit ThemeManager(std::shared_ptr<tk::PreferencesStore> preferences);

  [[nodiscard]] tk::ThemeMode themeMode() const noexcept { return _themeMode; }
  // Notifies at once, then stores the mode's name and drops the legacy flag.
  void setThemeMode(tk::ThemeMode mode);

  // "system", "light" or "dark".
  static std::string_view nameOf(tk::ThemeMode mode);
  // Nothing for any other text.
  static std::optional<tk::ThemeMode> fromName(std::string_view name);

 private:
  void loadThemeMode();

  std::shared_ptr<tk::PreferencesStore> _preferences;
  tk::ThemeMode _themeMode = tk::ThemeMode::system;
};

}  // namespace quorvel
