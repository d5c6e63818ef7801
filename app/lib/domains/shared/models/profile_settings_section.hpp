#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quorvel {

// One tappable row of the profile settings list. The extra view some rows
// carry under their texts (the language picker) is given by the settings
// screen itself.
struct ProfileSettingsSection {
  std::string title;
  // A second, smaller line: the current value of a setting.
  std::optional<std::string> subtitle;
  // A vector icon at the left.
  std::optional<std::string> iconPath;
  // Run on tap, after a medium haptic feedback.
  std::function<void()> onTap;
  bool showChevron = false;
  bool isBold = false;
  // The title in the warning colour.
  bool isDestructive = false;

  // A chevron shows only on a row that has an action.
  [[nodiscard]] bool hasChevron() const { return showChevron && static_cast<bool>(onTap); }

  // A setting with its current value.
  static ProfileSettingsSection valueRow(std::string title, std::optional<std::string> subtitle,
                                         std::function<void()> onTap) {
    return {.title = std::move(title),
            .subtitle = std::move(subtitle),
            .onTap = std::move(onTap),
            .showChevron = true,
            .isBold = true};
  }
  // An action with an icon (share the app, report a bug).
  static ProfileSettingsSection iconRow(std::string title, std::string iconPath, std::function<void()> onTap) {
    return {.title = std::move(title), .iconPath = std::move(iconPath), .onTap = std::move(onTap), .isBold = true};
  }
  // Sign-out, or account deletion when destructive.
  static ProfileSettingsSection accountRow(std::string title, std::function<void()> onTap, bool destructive) {
    return {.title = std::move(title), .onTap = std::move(onTap), .isDestructive = destructive};
  }
};

}  // namespace quorvel
