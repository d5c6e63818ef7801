#pragma once

#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/callback.hpp"
#include "toolkit/l10n/locale.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/theme.hpp"

namespace tk {

struct AppOptions {
  std::string title;
  ThemeData theme = ThemeData::light();
  std::optional<ThemeData> darkTheme;
  ThemeMode themeMode = ThemeMode::system;
  std::optional<Locale> locale;          // the user's choice; the device's otherwise
  std::vector<Locale> supportedLocales;  // empty: any
  WidgetPtr home;
  // Wraps the home (or the router's page) in app-wide widgets.
  Callback<WidgetPtr(BuildContext&, WidgetPtr child)> builder;
};

// The app frame: the theme for the resolved brightness, the locale, the
// default text style, then the home.
class App final : public StatefulWidget {
 public:
  explicit App(AppOptions options) : _options(std::move(options)) {}
  const AppOptions& options() const noexcept { return _options; }
  std::shared_ptr<StateBase> createState() const override;

 private:
  AppOptions _options;
};

}  // namespace tk
