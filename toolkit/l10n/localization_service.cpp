/*
 * Keeps one flat table of texts for lookup by key and swaps it when a load succeeds. Each load
 * carries a number from a shared counter, which decides whether its result is still wanted.
 */
#include "toolkit/l10n/localization_service.hpp"

#include <stdexcept>

#include "toolkit/l10n/translation_map.hpp"

namespace tk {

LocalizationService::LocalizationService(std::shared_ptr<TranslationLoader> loader)
    : _state(std::make_shared<State>(State{std::move(loader), {}})) {}

Future<void> LocalizationService::load(const Locale& locale) {
  return loadInto(_state, _state->loader, ++_state->requested, locale);
}

// The weak pointer lets the service go away during the wait, while the loader is held by its own
// shared pointer.
Future<void> LocalizationService::loadInto(std::weak_ptr<State> state, std::shared_ptr<TranslationLoader> loader,
                                           std::uint64_t request, Locale locale) {
  const auto text = co_await loader->load(locale);
  auto translations = TranslationMap::parse(text);
  if (!translations) {
    throw std::runtime_error("translations " + locale.toLanguageTag() + ": " + translations.error());
  }
  auto live = state.lock();
  // Gone, or a later load already applied: this one is out of date.
  if (!live || request < live->applied) co_return;
  // If load 2 is applied first, load 1 is dropped because 1 < 2. If load 2 fails, applied stays
  // lower and load 1 still counts.
  live->applied = request;
  auto flat = translations->flatten();
  live->localizedStrings = {flat.begin(), flat.end()};
}

std::string LocalizationService::translate(std::string_view key) const {
  auto it = _state->localizedStrings.find(key);
  return it == _state->localizedStrings.end() ? std::string(key) : it->second;
}

}  // namespace tk
