/*
 * Chooses the theme and locale in force, both for the app's root and for widgets below it. The
 * root's state works out both at each build and wraps the content in a locale scope, then a theme,
 * then a default text style. The `of` lookups read the nearest such scope, or fall back to a light
 * theme or the device's first locale.
 */
#include "toolkit/ui/widgets/theme.hpp"

#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/widgets/app.hpp"
#include "toolkit/ui/widgets/locale_scope.hpp"
#include "toolkit/ui/widgets/text.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace tk {

const ThemeData& Theme::of(BuildContext& context) {
  // Static because a reference to it is returned and must outlive the call.
  static const ThemeData fallback = ThemeData::light();
  const auto* theme = context.dependOnInheritedWidgetOfExactType<Theme>();
  return theme != nullptr ? theme->data() : fallback;
}

Locale LocaleScope::of(BuildContext& context) {
  if (const auto* scope = context.dependOnInheritedWidgetOfExactType<LocaleScope>()) return scope->locale();
  const auto& device = context.binding().deviceLocales();
  return device.empty() ? Locale("en") : device.front();
}

// Preference order outranks exactness: each preferred locale is tried exactly, then by language
// alone, before the next one. Preferring de-AT then fr-FR, with fr-FR and de-DE supported, gives
// de-DE.
Locale LocaleScope::resolve(const std::vector<Locale>& preferred, const std::vector<Locale>& supported) {
  if (supported.empty()) return preferred.empty() ? Locale("en") : preferred.front();
  for (const auto& p : preferred) {
    for (const auto& s : supported) {
      if (s == p) return s;
    }
    for (const auto& s : supported) {
      if (s.languageCode() == p.languageCode()) return s;
    }
  }
  return supported.front();
}

namespace {
// Follows the device's locales, which only the binding's observers hear of.
class AppState final : public State<App>, public WidgetsBindingObserver {
 protected:
  void initState() override { context().binding().addObserver(*this); }
  void dispose() override {
    // The binding may already be gone at teardown, hence the null check.
    if (auto* b = WidgetsBinding::instanceOrNull()) b->removeObserver(*this);
  }
  // Nothing is stored here, as build() reads the device's locales afresh.
  void didChangeLocales() override { setState(); }

  WidgetPtr build(BuildContext& context) override {
    const auto& o = widget().options();
    const auto brightness = Theme::resolve(o.themeMode, MediaQuery::platformBrightnessOf(context));
    // Dark brightness without a dark theme keeps the ordinary one.
    const ThemeData& data = brightness == Brightness::dark && o.darkTheme ? *o.darkTheme : o.theme;
    Locale locale = o.locale ? *o.locale : LocaleScope::resolve(context.binding().deviceLocales(), o.supportedLocales);
    WidgetPtr content = o.home;
    if (o.builder) {
      // Below the theme and locale, so that the builder can read them.
      content = Builder([builder = o.builder, home = o.home](BuildContext& c) { return builder(c, home); });
    }
    return LocaleScope(std::move(locale), Theme(data, DefaultTextStyle(data.textStyle, content)));
  }
};
}  // namespace

std::shared_ptr<StateBase> App::createState() const { return std::make_shared<AppState>(); }

}  // namespace tk
