/*
 * Mounts one widget tree under a localisation scope and reads it first in English, then in French
 * after a switch at run time. Translations and preferences live in memory, so the saved locale can
 * be read back at the end. Each locale change is started, given time with `idle`, and then pumped,
 * since the texts can change only when the widgets are built again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/testing/matchers.hpp"
#include "toolkit/testing/widget_tester.hpp"
#include "toolkit/ui/widgets.hpp"
#include "toolkit/ui/widgets/localizations_scope.hpp"

namespace {

using tk::Locale;
using tk::testing::findsOneWidget;

TEST(LocalizationsScope, ReadersFollowTheChosenLocaleAndMissingKeysShowThemselves) {
  auto files = std::make_shared<tk::InMemoryTranslationLoader>(std::map<std::string, std::string>{
      {"en", R"({"home": {"title": "Hello {name}"}, "sheets": {"one": "{} sheet", "other": "{} sheets"}})"},
      {"fr-FR", R"({"home": {"title": "Bonjour {name}"}, "sheets": {"one": "{} fiche", "other": "{} fiches"}})"}});
  auto preferences = std::make_shared<tk::InMemoryPreferencesStore>();
  tk::testing::WidgetTester tester;
  auto l10n = tk::Localizations::create({.supportedLocales = {Locale("fr", "FR"), Locale("en")},
                                         .fallbackLocale = Locale("en")},
                                        files, preferences);
  // en-US is not in the supported list of fr-FR and en; the English texts below show that it ends
  // up on en.
  l10n->init({Locale("en", "US")}).ignore();
  tester.idle();
  int builds = 0;
  tester.pumpWidget(tk::LocalizationsScope(l10n, tk::Builder([&builds](tk::BuildContext& c) {
    ++builds;
    auto& t = tk::LocalizationsScope::of(c);
    return tk::WidgetPtr(tk::Column({
        tk::Text(tk::tr(c, "home.title", {}, {{"name", "Ana"}})),
        tk::Text(t.plural("sheets", 0)),
        tk::Text(tk::tr(c, "missing.key")),
        tk::Text(tk::LocaleScope::of(c).toLanguageTag()),
    }));
  })));
  EXPECT_THAT(tk::find::byText("Hello Ana"), findsOneWidget());
  EXPECT_THAT(tk::find::byText("0 sheets"), findsOneWidget());
  EXPECT_THAT(tk::find::byText("missing.key"), findsOneWidget());

  l10n->setLocale(Locale("fr", "FR")).ignore();
  tester.idle();
  tester.pumpAndSettle();
  EXPECT_THAT(tk::find::byText("Bonjour Ana"), findsOneWidget());
  EXPECT_THAT(tk::find::byText("0 fiche"), findsOneWidget());  // French says "one" for zero
  EXPECT_THAT(tk::find::byText("fr-FR"), findsOneWidget());
  EXPECT_EQ(preferences->getString("locale"), "fr-FR");
  // One build for the mount and one for the switch, so neither step rebuilds the reader twice.
  EXPECT_EQ(builds, 2);
}

}  // namespace
