#pragma once

#include <vector>

#include "toolkit/ui/inherited_widget.hpp"
#include "toolkit/l10n/locale.hpp"

namespace tk {

// The interface locale of a subtree. Readers rebuild (and states hear
// didChangeDependencies) when it changes.
class LocaleScope final : public InheritedWidget {
 public:
  LocaleScope(Locale locale, WidgetPtr child) : InheritedWidget(std::move(child)), _locale(std::move(locale)) {}
  const Locale& locale() const noexcept { return _locale; }
  bool updateShouldNotify(const InheritedWidget& old) const override {
    return !(_locale == static_cast<const LocaleScope&>(old)._locale);
  }
  // The locale in force; the device's first locale when no scope is above.
  static Locale of(BuildContext& context);
  // The best of `supported` for the device's `preferred` locales: same language
  // and country, else same language, else the first supported.
  static Locale resolve(const std::vector<Locale>& preferred, const std::vector<Locale>& supported);

 private:
  Locale _locale;
};

}  // namespace tk
