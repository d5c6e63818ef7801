/*
 * Drives Localizations and LocalizationService on an event loop that the tests run by hand, so
 * they decide when pending work goes on. The fixture supplies in-memory files and preferences; a
 * future has to be settled through the loop before the new locale or texts are read. Failed,
 * overlapping and abandoned loads are checked as closely as successful ones, since the texts in
 * force must survive them.
 */
#include "toolkit/l10n/localizations.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "toolkit/async/completer.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/in_memory_preferences_store.hpp"
#include "toolkit/base/logger.hpp"
#include "toolkit/l10n/in_memory_translation_loader.hpp"
#include "toolkit/l10n/localization_service.hpp"

namespace {

using tk::Locale;

// Holds the shapes an entry can take: text, numbers, a boolean, nested objects and plural forms.
// "cards" has only the "other" form and "broken" lacks it, for the two ways a plural form can be
// missing.
const std::string kFrench = R"({
  "hello": "Bonjour {name}, {} fiches sur {}",
  "year": 2025,
  "ratio": 2.5,
  "enabled": true,
  "family": {"invite": {"title": "Invite ton parent"}},
  "sheets": {"one": "{} fiche", "many": "{} de fiches", "other": "{} fiches"},
  "folders": {"zero": "Aucun dossier", "one": "{count} dossier", "other": "{count} dossiers"},
  "cards": {"other": "{} cartes"},
  "broken": {"one": "un"}
})";
const std::string kEnglish = R"({
  "hello": "Hello {name}",
  "sheets": {"one": "{} sheet", "other": "{} sheets"},
  "folders": {"zero": "No folders", "one": "{count} folder", "other": "{count} folders"}
})";

struct LocalizationsTest : ::testing::Test {
  // Declared before the loop, which is built on it, so that it is constructed first and destroyed
  // last.
  tk::FakeClock clock;
  tk::EventLoop loop{clock};
  // Spanish and Dutch are supported in make() but have no file here, so switching to one of them
  // fails while loading.
  std::shared_ptr<tk::InMemoryTranslationLoader> files = std::make_shared<tk::InMemoryTranslationLoader>(
      std::map<std::string, std::string>{{"fr-FR", kFrench}, {"fr-CH", kFrench}, {"en", kEnglish},
                                         {"de", R"({"hello": "Hallo {name}"})"}});
  std::shared_ptr<tk::InMemoryPreferencesStore> preferences = std::make_shared<tk::InMemoryPreferencesStore>();

  // Instances made in one test share the files and the preferences, so a second one finds what the
  // first one saved.
  std::shared_ptr<tk::Localizations> make() {
    return tk::Localizations::create(
        {.supportedLocales = {Locale("fr", "FR"), Locale("fr", "CH"), Locale("en"), Locale("es"), Locale("de"),
                              Locale("nl")},
         .fallbackLocale = Locale("en")},
        files, preferences);
  }

  // Runs the loop until it is idle and expects the future to be done by then; get() rethrows the
  // error of a failed one. A failing ASSERT_TRUE leaves only this function, and the calling test
  // goes on.
  void settle(const tk::Future<void>& future) {
    loop.runUntilIdle();
    ASSERT_TRUE(future.isDone());
    future.get();
  }
};

TEST_F(LocalizationsTest, TranslatesKeysWithArgumentsAndShowsMissingKeysAsThemselves) {
  auto l10n = make();
  EXPECT_EQ(l10n->tr("hello"), "hello");  // nothing loaded yet
  settle(l10n->init({Locale("fr", "CH")}));
  EXPECT_EQ(l10n->locale(), Locale("fr", "CH"));
  // The fallback's file is not requested when the matched locale loads.
  EXPECT_THAT(files->requestedTags(), ::testing::ElementsAre("fr-CH"));

  EXPECT_EQ(l10n->tr("hello", {"3", "5"}, {{"name", "Léa"}}), "Bonjour Léa, 3 fiches sur 5");
  // Replacements are not scanned again; missing arguments leave the placeholder.
  EXPECT_EQ(l10n->tr("hello", {"{}"}, {{"name", "{name}"}}), "Bonjour {name}, {} fiches sur {}");
  EXPECT_EQ(l10n->tr("family.invite.title"), "Invite ton parent");
  EXPECT_EQ(l10n->tr("days_mon"), "days_mon");
  EXPECT_EQ(l10n->tr("family.invite.missing"), "family.invite.missing");
  EXPECT_EQ(l10n->tr("family"), "family");  // an object is no text
  // Numbers and booleans show in their JSON spelling, without the locale's number format: 2.5
  // keeps its point in French.
  EXPECT_EQ(l10n->tr("year"), "2025");
  EXPECT_EQ(l10n->tr("ratio"), "2.5");
  EXPECT_EQ(l10n->tr("enabled"), "true");
}

TEST_F(LocalizationsTest, PluralFormsFollowEachLanguagesRules) {
  auto l10n = make();
  settle(l10n->init({Locale("fr", "FR")}));
  struct Case {
    double count;
    const char* french;
    const char* english;
  };
  // French: "one" for 0 to 1.99..., "many" for millions; English: "one" for exactly 1.
  const std::vector<Case> cases = {
      {0, "0 fiche", "0 sheets"},
      {1, "1 fiche", "1 sheet"},
      {1.5, "1,5 fiche", "1.5 sheets"},
      {2, "2 fiches", "2 sheets"},
      {1000000, "1\u202f000\u202f000 de fiches", "1,000,000 sheets"},
  };
  // No positional argument is given, so the count itself fills `{}`, written the French way: 1.5
  // gives "1,5 fiche".
  for (const auto& c : cases) EXPECT_EQ(l10n->plural("sheets", c.count), c.french) << c.count;
  EXPECT_EQ(l10n->plural("folders", 0), "Aucun dossier");  // explicit zero wins
  EXPECT_EQ(l10n->plural("folders", 1), "1 dossier");
  // The named argument replaces the written count only; the form is still chosen from the number
  // 2, hence the plural.
  EXPECT_EQ(l10n->plural("folders", 2, {}, {{"count", "deux"}}), "deux dossiers");
  // French puts 1 in "one", which "cards" does not have.
  EXPECT_EQ(l10n->plural("cards", 1), "1 cartes");  // a missing form falls back to "other"
  EXPECT_EQ(l10n->plural("broken", 5), "broken");   // neither the form nor "other"
  EXPECT_EQ(l10n->plural("nothing", 5), "nothing");

  settle(l10n->setLocale(Locale("en")));
  // The plural rules and the number format must change along with the texts: 0 is now plural, 1.5
  // is written with a point, and a million takes "other".
  for (const auto& c : cases) EXPECT_EQ(l10n->plural("sheets", c.count), c.english) << c.count;
  EXPECT_EQ(l10n->plural("folders", 0), "No folders");
  EXPECT_EQ(l10n->plural("folders", 1), "1 folder");
}

TEST_F(LocalizationsTest, TheUsersChoiceIsSavedAndRestoredAtTheNextLaunch) {
  auto first = make();
  settle(first->init({Locale("fr", "FR")}));
  int notified = 0;
  // Added after init(), so that it counts the switch alone.
  first->addListener([&] { ++notified; });
  settle(first->setLocale(Locale("en")));
  EXPECT_EQ(first->locale(), Locale("en"));
  EXPECT_EQ(first->tr("hello", {}, {{"name", "Sam"}}), "Hello Sam");
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(preferences->getString("locale"), "en");

  // A second instance over the same preferences stands for the next launch. The saved "en" wins
  // over the French device, whose locale is still kept as deviceLocale().
  auto next = make();
  settle(next->init({Locale("fr", "FR")}));
  EXPECT_EQ(next->locale(), Locale("en"));
  EXPECT_EQ(next->deviceLocale(), Locale("fr", "FR"));

  // Forgetting the choice follows the device again.
  settle(next->resetLocale());
  EXPECT_EQ(next->locale(), Locale("fr", "FR"));
  EXPECT_FALSE(preferences->containsKey("locale"));
  // ...including when the device's language changes.
  settle(next->setDeviceLocales({Locale("de", "CH")}));
  // de-CH itself is not supported, so the match is "de". It is followed only because resetLocale()
  // removed the saved choice.
  EXPECT_EQ(next->locale(), Locale("de"));
}

TEST_F(LocalizationsTest, AFailedChangeKeepsThePreviousLocaleAndTexts) {
  // The file can be read but not decoded, so this failure comes at a later step than that of a
  // missing file.
  files->setFile("en", R"({"hello": "Hello",)");  // malformed
  auto l10n = make();
  settle(l10n->init({Locale("fr", "FR")}));
  int notified = 0;
  l10n->addListener([&] { ++notified; });

  auto malformed = l10n->setLocale(Locale("en"));
  loop.runUntilIdle();
  EXPECT_THROW(malformed.get(), std::runtime_error);
  auto missing = l10n->setLocale(Locale("nl"));  // supported, but no file
  loop.runUntilIdle();
  EXPECT_THROW(missing.get(), std::runtime_error);
  // The loop is not run for this one: an unsupported locale is refused before anything is loaded,
  // and the future already holds its error.
  auto unsupported = l10n->setLocale(Locale("it"));
  EXPECT_THROW(unsupported.get(), std::invalid_argument);

  // After three failures the locale, the texts, the listeners and the saved choice must all be
  // untouched, since a partial switch would mix two languages.
  EXPECT_EQ(l10n->locale(), Locale("fr", "FR"));
  EXPECT_EQ(l10n->tr("family.invite.title"), "Invite ton parent");
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(preferences->containsKey("locale"));
}

TEST_F(LocalizationsTest, AnUnloadableDeviceLocaleFallsBackToEnglish) {
  files->removeFile("fr-CH");
  tk::Log::ScopedCapture log;
  auto l10n = make();
  settle(l10n->init({Locale("fr", "CH")}));
  EXPECT_EQ(l10n->locale(), Locale("en"));
  EXPECT_EQ(l10n->deviceLocale(), Locale("fr", "CH"));
  // The first failure is logged and does not reach the caller, because the fallback could be
  // loaded.
  EXPECT_THAT(log.lines(), ::testing::ElementsAre("[Localizations] fr-CH could not be loaded: no translations for fr-CH"));

  files->removeFile("en");
  auto none = make();
  // en-GB resolves to "en", which is the fallback itself and has lost its file, so there is
  // nothing left to try and init() fails.
  auto failed = none->init({Locale("en", "GB")});
  loop.runUntilIdle();
  EXPECT_THROW(failed.get(), std::runtime_error);
  EXPECT_EQ(none->tr("hello"), "hello");
}

// A loader whose files arrive when the test says.
struct ManualLoader final : tk::TranslationLoader {
  // Keyed by language tag: a second load of the same locale replaces the first one's completer,
  // which can then no longer be completed from here.
  std::map<std::string, tk::Completer<std::string>> pending;
  tk::Future<std::string> load(const Locale& locale) override {
    tk::Completer<std::string> completer;
    // The stored copy and the returned future share one result, so a test finishes the load by
    // completing the entry in the map.
    pending.insert_or_assign(locale.toLanguageTag(), completer);
    return completer.future();
  }
};

TEST_F(LocalizationsTest, WhenChangesOverlapTheLastAskedWins) {
  auto loader = std::make_shared<ManualLoader>();
  auto l10n = tk::Localizations::create(
      {.supportedLocales = {Locale("en"), Locale("de"), Locale("es")}, .fallbackLocale = Locale("en")}, loader,
      preferences);
  // Both calls have to reach the loader before they return: the loop has not run yet when
  // pending.at("es") is used, and at() throws for an unknown tag.
  auto german = l10n->setLocale(Locale("de"));
  auto spanish = l10n->setLocale(Locale("es"));
  loader->pending.at("es").complete(R"({"hello": "Hola"})");
  loop.runUntilIdle();
  // German was asked first but arrives last. Its text must be dropped, and its future must still
  // finish.
  loader->pending.at("de").complete(R"({"hello": "Hallo"})");
  loop.runUntilIdle();
  ASSERT_TRUE(german.isDone() && spanish.isDone());
  EXPECT_EQ(l10n->locale(), Locale("es"));
  EXPECT_EQ(l10n->tr("hello"), "Hola");
  EXPECT_EQ(preferences->getString("locale"), "es");
}

TEST_F(LocalizationsTest, ServiceOutsideTheViewsTranslatesTheLoadedLocale) {
  tk::LocalizationService service(files);
  EXPECT_EQ(service.translate("hello"), "hello");
  settle(service.load(Locale("fr", "CH")));
  EXPECT_EQ(service.translate("family.invite.title"), "Invite ton parent");
  EXPECT_EQ(service.translate("year"), "2025");
  EXPECT_EQ(service.translate("days_mon"), "days_mon");

  // This is valid JSON, so it gets past the parser and is refused for its type; the French texts
  // stay in use.
  files->setFile("en", "[1, 2]");  // not an object
  auto failed = service.load(Locale("en"));
  loop.runUntilIdle();
  EXPECT_THROW(failed.get(), std::runtime_error);
  EXPECT_EQ(service.translate("family.invite.title"), "Invite ton parent");

  // Overlapping loads: the last asked wins even when it finishes first.
  auto loader = std::make_shared<ManualLoader>();
  tk::LocalizationService racing(loader);
  auto french = racing.load(Locale("fr", "FR"));
  auto english = racing.load(Locale("en"));
  loader->pending.at("en").complete(R"({"a": "english"})");
  loop.runUntilIdle();
  loader->pending.at("fr-FR").complete(R"({"a": "français"})");
  loop.runUntilIdle();
  ASSERT_TRUE(french.isDone() && english.isDone());
  EXPECT_EQ(racing.translate("a"), "english");

  // A load that finishes after the service is gone touches nothing.
  auto late = std::make_unique<tk::LocalizationService>(loader);
  // The same loader is asked for "en" again, so its map now holds a new completer in place of the
  // one completed above.
  auto pending = late->load(Locale("en"));
  late.reset();
  loader->pending.at("en").complete(R"({"a": "b"})");
  loop.runUntilIdle();
  // The future has to finish even without the service, or whoever waits on it would wait forever.
  EXPECT_TRUE(pending.isDone());
}

}  // namespace
