#pragma once

#include <unicode/uversion.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/preferences_store.hpp"
#include "toolkit/l10n/date_format.hpp"
#include "toolkit/l10n/locale.hpp"
#include "toolkit/l10n/number_format.hpp"
#include "toolkit/l10n/translation_loader.hpp"
#include "toolkit/l10n/translation_map.hpp"

U_NAMESPACE_BEGIN
class PluralRules;
U_NAMESPACE_END

namespace tk {

struct LocalizationsOptions {
  // In order of preference among equals: the first of a language wins when the
  // device's country is not supported.
  std::vector<Locale> supportedLocales;
  Locale fallbackLocale;
  // Where the user's own choice is kept.
  std::string savedLocaleKey = "locale";
};

// The app's language, without any view: the supported locales, the locale in
// force with its translations, the user's saved choice, and the translating and
// formatting that depend on them. A view scope wraps it and rebuilds when it
// notifies (after each change of locale).
//
// Translations: `tr` gives a key's text with `{}` replaced by the positional
// arguments in order and `{name}` by the named ones, in one pass (a replacement
// is never scanned again); placeholders without an argument stay as written. A
// key missing from the file gives the key itself.
//
// Plurals: an entry that is an object of plural forms ("zero", "one", "two",
// "few", "many", "other") is chosen by the locale's plural rules (ICU): French
// says "one" for 0 and 1, English only for 1. An explicit "zero" wins for
// exactly 0; a form the file lacks falls back to "other". The count, written
// in the locale's number format, fills `{}` when no positional arguments are
// given and `{count}` unless a named argument of that name is given.
class Localizations : public ChangeNotifier, public std::enable_shared_from_this<Localizations> {
 public:
  using Args = std::vector<std::string>;
  using NamedArgs = std::map<std::string, std::string, std::less<>>;

  // Throws std::invalid_argument when the fallback is not among the supported locales.
  static std::shared_ptr<Localizations> create(LocalizationsOptions options, std::shared_ptr<TranslationLoader> loader,
                                               std::shared_ptr<PreferencesStore> preferences);
  ~Localizations() override;

  // The best supported locale for the device's preferred ones (best first):
  // the same language and country; else, for a preferred locale's language,
  // a later preferred locale of that language with a supported country, then
  // the supported one of that language without a country, then the first of
  // that language; else the fallback.
  static Locale resolve(const std::vector<Locale>& preferred, const std::vector<Locale>& supported,
                        const Locale& fallback);

  // Starts with the saved choice when it is still supported, else the device's
  // best match, and loads its translations. If they cannot be loaded, the
  // fallback's are tried; if those fail too, the error is the result and keys
  // show as themselves.
  Future<void> init(std::vector<Locale> deviceLocales);
  // The user's choice: loads its translations, then switches, saves the choice
  // and notifies. Fails (std::invalid_argument) for an unsupported locale, or
  // with the loading or decoding error, and then nothing changes: the previous
  // locale and translations stay. When changes overlap, the last one asked wins.
  Future<void> setLocale(Locale locale);
  // Forgets the user's choice and follows the device again.
  Future<void> resetLocale();
  // The device's languages changed: followed unless the user chose one.
  Future<void> setDeviceLocales(std::vector<Locale> deviceLocales);

  [[nodiscard]] const Locale& locale() const noexcept { return _locale; }
  [[nodiscard]] const Locale& deviceLocale() const noexcept { return _deviceLocale; }
  [[nodiscard]] const std::vector<Locale>& supportedLocales() const noexcept { return _options.supportedLocales; }
  [[nodiscard]] const Locale& fallbackLocale() const noexcept { return _options.fallbackLocale; }
  [[nodiscard]] std::optional<Locale> savedLocale() const;
  [[nodiscard]] const TranslationMap& translations() const noexcept { return _translations; }

  [[nodiscard]] std::string tr(std::string_view key, const Args& args = {}, const NamedArgs& namedArgs = {}) const;
  [[nodiscard]] std::string plural(std::string_view key, double count, const Args& args = {},
                                   const NamedArgs& namedArgs = {}) const;
  [[nodiscard]] bool exists(std::string_view key) const { return _translations.find(key) != nullptr; }

  // Formats for the locale in force.
  [[nodiscard]] DateFormat dateFormat(std::string_view patternOrSkeleton) const {
    return DateFormat(patternOrSkeleton, _locale);
  }
  [[nodiscard]] NumberFormat numberFormat(std::string_view pattern) const { return NumberFormat(pattern, _locale); }

  // Replaces `{}` and `{name}` as `tr` does.
  static std::string formatArgs(std::string_view text, const Args& args, const NamedArgs& namedArgs);

  // Only through create(): coroutines of this object rely on shared_from_this.
  class Token {
    friend class Localizations;
    Token() = default;
  };
  Localizations(Token, LocalizationsOptions options, std::shared_ptr<TranslationLoader> loader,
                std::shared_ptr<PreferencesStore> preferences);

 private:

  // What a successful switch does with the user's saved choice.
  enum class SavedChoice { keep, save, forget };

  [[nodiscard]] bool isSupported(const Locale& locale) const;
  Future<void> switchTo(Locale locale, SavedChoice choice);
  void apply(Locale locale, TranslationMap translations);

  LocalizationsOptions _options;
  std::shared_ptr<TranslationLoader> _loader;
  std::shared_ptr<PreferencesStore> _preferences;
  Locale _locale;
  Locale _deviceLocale;
  TranslationMap _translations;
  std::shared_ptr<const icu::PluralRules> _pluralRules;
  std::optional<NumberFormat> _countFormat;
  std::uint64_t _requested = 0;  // switches asked for
  std::uint64_t _applied = 0;    // the latest one applied
};

}  // namespace tk
