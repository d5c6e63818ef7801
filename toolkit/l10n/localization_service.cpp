#include "toolkit/l10n/localization_service.hpp"

#include <stdexcept>

#include "toolkit/l10n/translation_map.hpp"

namespace tk {

namespace {

using Strings = std::map<std::string, std::string, std::less<>>;

// Writes through a weak reference: the service may be gone when the file comes.
Future<void> loadInto(std::shared_ptr<TranslationLoader> loader, std::weak_ptr<Strings> target, Locale locale) {
  const auto text = co_await loader->load(locale);
  auto translations = TranslationMap::parse(text);
  if (!translations) {
    throw std::runtime_error("translations " + locale.toLanguageTag() + ": " + translations.error());
  }
  if (auto strings = target.lock()) {
    auto flat = translations->flatten();
    *strings = Strings(flat.begin(), flat.end());
  }
}

}  // namespace

LocalizationService::LocalizationService(std::shared_ptr<TranslationLoader> loader)
    : _state(std::make_shared<State>(State{std::move(loader), {}})) {}

Future<void> LocalizationService::load(const Locale& locale) {
  return loadInto(_state->loader, std::shared_ptr<Strings>(_state, &_state->localizedStrings), locale);
}

std::string LocalizationService::translate(std::string_view key) const {
  auto it = _state->localizedStrings.find(key);
  return it == _state->localizedStrings.end() ? std::string(key) : it->second;
}

}  // namespace tk
