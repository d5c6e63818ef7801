/*
 * Holds the current locale with its texts, plural rules and number format, and answers lookups
 * from them. All changes of locale go through switchTo, which loads and parses first, then records
 * the choice, and lets apply swap the state and notify listeners. init, setLocale, resetLocale and
 * setDeviceLocales differ in the target they pick and in what happens to the saved choice.
 * Requests are numbered, so a slow load cannot replace a later one that was already applied.
 */
#include "toolkit/l10n/localizations.hpp"

#include <unicode/plurrule.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "toolkit/base/logger.hpp"
#include "toolkit/l10n/detail/icu.hpp"

namespace tk {

namespace {

// A failure is logged and gives null, and plural then falls back to the "other" form.
std::shared_ptr<const icu::PluralRules> pluralRulesFor(const Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::shared_ptr<const icu::PluralRules> rules(icu::PluralRules::forLocale(detail::toIcu(locale), status));
  if (U_FAILURE(status)) {
    Log::console("[Localizations] no plural rules for {}: {}", locale.toLanguageTag(), u_errorName(status));
    return nullptr;
  }
  return rules;
}

}  // namespace

// Objects are made under shared ownership because init and switchTo call shared_from_this.
// Requiring the fallback to be supported means resolve can return it without a further check.
std::shared_ptr<Localizations> Localizations::create(LocalizationsOptions options,
                                                     std::shared_ptr<TranslationLoader> loader,
                                                     std::shared_ptr<PreferencesStore> preferences) {
  if (std::find(options.supportedLocales.begin(), options.supportedLocales.end(), options.fallbackLocale) ==
      options.supportedLocales.end()) {
    throw std::invalid_argument("the fallback locale must be supported");
  }
  return std::make_shared<Localizations>(Token{}, std::move(options), std::move(loader), std::move(preferences));
}

// Plural rules and count format are ready for the fallback locale before any file is loaded.
Localizations::Localizations(Token /*unused*/, LocalizationsOptions options, std::shared_ptr<TranslationLoader> loader,
                             std::shared_ptr<PreferencesStore> preferences)
    : _options(std::move(options)),
      _loader(std::move(loader)),
      _preferences(std::move(preferences)),
      _locale(_options.fallbackLocale),
      _deviceLocale(_options.fallbackLocale),
      _pluralRules(pluralRulesFor(_locale)),
      _countFormat(NumberFormat::decimal(_locale)) {}

Localizations::~Localizations() = default;

// Goes through the preferred locales in order, and a language match for an earlier one beats an
// exact match for a later one. With fr-CA then en-US preferred and en-US and fr supported, the
// result is fr.
Locale Localizations::resolve(const std::vector<Locale>& preferred, const std::vector<Locale>& supported,
                              const Locale& fallback) {
  const auto sameLanguage = [](const Locale& a, const Locale& b) { return a.languageCode() == b.languageCode(); };
  for (std::size_t i = 0; i < preferred.size(); ++i) {
    const auto& wanted = preferred[i];
    if (std::find(supported.begin(), supported.end(), wanted) != supported.end()) return wanted;
    auto first = std::find_if(supported.begin(), supported.end(), [&](const Locale& s) { return sameLanguage(s, wanted); });
    if (first == supported.end()) continue;
    // The user may list a supported country of the same language further down.
    for (std::size_t j = i + 1; j < preferred.size(); ++j) {
      // With fr-CA then fr-CH preferred, and fr and fr-CH supported, this picks fr-CH over plain
      // fr.
      if (sameLanguage(preferred[j], wanted) &&
          std::find(supported.begin(), supported.end(), preferred[j]) != supported.end()) {
        return preferred[j];
      }
    }
    // Next comes the language without a country, and failing that the first supported locale of
    // the language, so the order of the supported list matters.
    auto plain = std::find_if(supported.begin(), supported.end(),
                              [&](const Locale& s) { return sameLanguage(s, wanted) && !s.hasCountry(); });
    return plain != supported.end() ? *plain : *first;
  }
  return fallback;
}

bool Localizations::isSupported(const Locale& locale) const {
  return std::find(_options.supportedLocales.begin(), _options.supportedLocales.end(), locale) !=
         _options.supportedLocales.end();
}

// Text that does not parse is treated like no saved choice. The result may still be unsupported,
// so callers check it.
std::optional<Locale> Localizations::savedLocale() const {
  if (!_preferences) return std::nullopt;
  auto text = _preferences->getString(_options.savedLocaleKey);
  if (!text) return std::nullopt;
  return Locale::parse(*text);
}

// Nothing visible changes until the file has been loaded and parsed: a failure leaves the locale,
// the texts and the saved choice as they were.
Future<void> Localizations::switchTo(Locale locale, SavedChoice choice) {
  auto self = shared_from_this();  // alive across the wait
  const auto request = ++_requested;
  auto loader = _loader;
  const auto text = co_await loader->load(locale);
  auto translations = TranslationMap::parse(text);
  if (!translations) {
    throw std::runtime_error("translations " + locale.toLanguageTag() + ": " + translations.error());
  }
  // A later request already applied wins over this slower one.
  if (request < self->_applied) co_return;
  // With requests 1 and 2 under way, applying 2 sets this to 2 and request 1 then stops at the
  // check above, before it can touch the preferences.
  self->_applied = request;
  if (self->_preferences) {
    const auto& key = self->_options.savedLocaleKey;
    // A choice that cannot be stored is only logged, and the switch still takes effect for this
    // run.
    bool stored = true;
    if (choice == SavedChoice::save) stored = self->_preferences->setString(key, locale.toLanguageTag());
    if (choice == SavedChoice::forget) stored = self->_preferences->remove(key);
    if (!stored) Log::console("[Localizations] the chosen locale could not be saved");
  }
  self->apply(std::move(locale), std::move(*translations));
}

void Localizations::apply(Locale locale, TranslationMap translations) {
  // Reloading the same locale replaces only the texts, since the rules and the number format
  // depend on the locale alone.
  if (locale != _locale) {
    _pluralRules = pluralRulesFor(locale);
    _countFormat = NumberFormat::decimal(locale);
  }
  _locale = std::move(locale);
  _translations = std::move(translations);
  // Comes last, so listeners that read back see the new locale and texts together.
  notifyListeners();
}

// Tries the saved locale if it is still supported, otherwise the best match for the device. If
// that file fails to load, the fallback locale is tried once.
Future<void> Localizations::init(std::vector<Locale> deviceLocales) {
  auto self = shared_from_this();
  _deviceLocale = resolve(deviceLocales, _options.supportedLocales, _options.fallbackLocale);
  const auto saved = savedLocale();
  const auto target = saved && isSupported(*saved) ? *saved : _deviceLocale;
  // The error is carried out of the handler because co_await is not allowed inside a catch block.
  std::exception_ptr failure;
  try {
    co_await switchTo(target, SavedChoice::keep);
    co_return;
  } catch (const std::exception& e) {
    failure = std::current_exception();
    Log::console("[Localizations] {} could not be loaded: {}", target.toLanguageTag(), e.what());
  }
  // The fallback itself has just failed, so there is nothing else to try and the caller gets the
  // first error.
  if (target == self->_options.fallbackLocale) std::rethrow_exception(failure);
  // Uses keep, so the user's saved choice survives and is tried again at the next init.
  co_await self->switchTo(self->_options.fallbackLocale, SavedChoice::keep);
}

Future<void> Localizations::setLocale(Locale locale) {
  if (!isSupported(locale)) {
    return Future<void>::error(std::invalid_argument("unsupported locale " + locale.toLanguageTag()));
  }
  return switchTo(std::move(locale), SavedChoice::save);
}

// Returns to the device's locale as last resolved. The saved choice is removed only once that
// locale has loaded.
Future<void> Localizations::resetLocale() { return switchTo(_deviceLocale, SavedChoice::forget); }

// The new device locale is remembered even when a saved choice keeps it from being used, so a
// later resetLocale goes to the right one.
Future<void> Localizations::setDeviceLocales(std::vector<Locale> deviceLocales) {
  _deviceLocale = resolve(deviceLocales, _options.supportedLocales, _options.fallbackLocale);
  const auto saved = savedLocale();
  if ((saved && isSupported(*saved)) || _deviceLocale == _locale) return Future<void>::value();
  return switchTo(_deviceLocale, SavedChoice::keep);
}

// Fills "{}" from args in order and "{name}" from namedArgs: "{} of {total}" with the argument 3
// and total = 10 gives "3 of 10". Filled values are not scanned again, so braces inside them stay
// as they are.
std::string Localizations::formatArgs(std::string_view text, const Args& args, const NamedArgs& namedArgs) {
  std::string out;
  out.reserve(text.size());
  std::size_t nextArg = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '{') {
      out += text[i++];
      continue;
    }
    const auto close = text.find('}', i + 1);
    // Without a closing brace no placeholder can follow, so the rest is copied as it is.
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    const auto name = text.substr(i + 1, close - i - 1);
    if (name.empty() && nextArg < args.size()) {
      out += args[nextArg++];
      i = close + 1;
    } else if (auto it = namedArgs.find(name); !name.empty() && it != namedArgs.end()) {
      out += it->second;
      i = close + 1;
    } else {
      // Only the brace is written and the scan goes on right after it. In "{a {}" the first name
      // read is "a {", which is unknown, but the "{}" inside is still filled.
      out += text[i++];  // not ours to fill: written as it stands
    }
  }
  return out;
}

// A missing key, or an entry that has no text of its own, shows the key itself.
std::string Localizations::tr(std::string_view key, const Args& args, const NamedArgs& namedArgs) const {
  const auto* entry = _translations.find(key);
  auto text = entry != nullptr ? TranslationMap::textOf(*entry) : std::nullopt;
  if (!text) return std::string(key);
  return formatArgs(*text, args, namedArgs);
}

// The entry is either an object of forms by plural category or a single text used for every count.
// English rules give "one" for 1 and "other" for 5.
std::string Localizations::plural(std::string_view key, double count, const Args& args,
                                  const NamedArgs& namedArgs) const {
  const auto* entry = _translations.find(key);
  if (entry == nullptr) return std::string(key);
  if (entry->is_object()) {
    std::string category = "other";
    // An explicit "zero" form wins over the language's rules. English puts 0 under "other", so its
    // "zero" text would not be reached otherwise.
    if (count == 0 && entry->contains("zero")) {
      category = "zero";
    } else if (_pluralRules && std::isfinite(count)) {
      category = detail::toUtf8(_pluralRules->select(count));
    }
    auto form = entry->find(category);
    // A form the file leaves out falls back to "other", and without that the key is shown.
    if (form == entry->end()) form = entry->find("other");
    if (form == entry->end()) return std::string(key);
    entry = &*form;
  }
  const auto text = TranslationMap::textOf(*entry);
  if (!text) return std::string(key);
  const auto countText = _countFormat->format(count);
  NamedArgs named = namedArgs;
  // Does not replace a "count" the caller passed.
  named.try_emplace("count", countText);
  // With no positional arguments the count also fills the first "{}". Once the caller passes some,
  // only "{count}" shows it.
  return formatArgs(*text, args.empty() ? Args{countText} : args, named);
}

}  // namespace tk
