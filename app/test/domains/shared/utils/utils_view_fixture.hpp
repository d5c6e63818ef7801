#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/test/domains/shared/ui/components/themed_test_app.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/l10n/localizations.hpp"
#include "toolkit/nav/navigator.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/provider/provider_scope.hpp"
#include "toolkit/ui/stateful_widget.hpp"
#include "toolkit/ui/widgets/box.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace quorvel::testing {

// The page the utilities are called from: a state whose context tests borrow.
class UtilsProbePage final : public tk::StatefulWidget {
 public:
  explicit UtilsProbePage(tk::WidgetPtr child) : _child(std::move(child)) {}
  std::shared_ptr<tk::StateBase> createState() const override;
  const tk::WidgetPtr& child() const { return _child; }

 private:
  tk::WidgetPtr _child;
};

class UtilsProbePageState final : public tk::State<UtilsProbePage> {
 protected:
  tk::WidgetPtr build(tk::BuildContext&) override { return widget().child(); }
};

inline std::shared_ptr<tk::StateBase> UtilsProbePage::createState() const {
  return std::make_shared<UtilsProbePageState>();
}

// A French app frame with a root navigator (for banners) around a probe page,
// under the providers a test gives.
struct UtilsViewFixture : ::testing::Test {
  static constexpr const char* kTranslations = R"({
    "email_empty_error": "Saisis ton e-mail",
    "email_invalid_error": "E-mail invalide",
    "password_empty_error": "Saisis ton mot de passe",
    "password_length_error": "8 caractères minimum",
    "password_not_match_error": "Les mots de passe diffèrent",
    "sheet_cta_title": "Crée ta fiche",
    "sheet_cta_title_parent": "Crée une fiche pour ton enfant",
    "sheet_only_title": "Tes fiches",
    "profile_settings_bug_view_whatsapp_error": "Le chat n'a pas pu s'ouvrir"
  })";

  tk::testing::WidgetTester tester;
  std::shared_ptr<tk::Localizations> l10n = tk::Localizations::create(
      {.supportedLocales = {tk::Locale("fr", "FR")}, .fallbackLocale = tk::Locale("fr", "FR")},
      std::make_shared<tk::InMemoryTranslationLoader>(std::map<std::string, std::string>{{"fr-FR", kTranslations}}),
      std::make_shared<tk::InMemoryPreferencesStore>());

  // Shows `page` (a probe page around a 1 × 1 box by default).
  void show(std::vector<tk::ProviderEntry> providers = {},
            tk::WidgetPtr pageChild = tk::WidgetPtr(tk::SizedBox({1.0, 1.0}))) {
    tester.setLocales({tk::Locale("fr", "FR")});
    l10n->init({tk::Locale("fr", "FR")}).ignore();
    tester.idle();
    // A fresh tree each time: a provider element kept across pumps keeps the
    // type it was first registered under.
    tester.pumpWidget(tk::SizedBox({}));
    auto page = tk::WidgetPtr(UtilsProbePage(std::move(pageChild)));
    auto app = testing::themedTestApp(
        tk::ThemeMode::light,
        tk::LocalizationsScope(l10n, tk::Navigator({.home = [page](tk::BuildContext&) { return page; }})));
    tester.pumpWidget(providers.empty() ? app : tk::WidgetPtr(tk::ProviderScope(std::move(providers), app)));
  }
  tk::BuildContext& page() {
    return tester.state<UtilsProbePageState>(tk::find::byType<UtilsProbePage>()).context();
  }
};

}  // namespace quorvel::testing
