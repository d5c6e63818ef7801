#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/lib/domains/shared/ui/theme/app_theme.hpp"
#include "toolkit/ui/widgets/app.hpp"

// Pumps a component under the app's own light or dark theme.
namespace quorvel::testing {

inline tk::WidgetPtr themedTestApp(tk::ThemeMode mode, tk::WidgetPtr home) {
  return tk::App(
      {.theme = AppTheme::light(), .darkTheme = AppTheme::dark(), .themeMode = mode, .home = std::move(home)});
}

// "light" / "dark" as the name of a parameterised case.
inline std::string themeModeName(const ::testing::TestParamInfo<tk::ThemeMode>& info) {
  return info.param == tk::ThemeMode::dark ? "dark" : "light";
}

inline const auto kLightAndDark = ::testing::Values(tk::ThemeMode::light, tk::ThemeMode::dark);

}  // namespace quorvel::testing
