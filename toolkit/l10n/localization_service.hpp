#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/async/future.hpp"
#include "toolkit/l10n/locale.hpp"
#include "toolkit/l10n/translation_loader.hpp"

namespace tk {

// Translations for code that runs outside any view: a copy of one locale's
// texts, replaced by each successful load. Nested keys are reachable by their
// dotted path, numbers and booleans read as their text.
class LocalizationService {
 public:
  explicit LocalizationService(std::shared_ptr<TranslationLoader> loader);

  // Reads and decodes the locale's file (fr-CH.json for Swiss French, en.json
  // for English) and then replaces the texts. A missing or malformed file fails
  // the load and the previous texts stay. When loads overlap, the last one asked
  // that succeeds wins, whatever order they finish in.
  Future<void> load(const Locale& locale);
  // The key's text, or the key itself when there is none (before any load too).
  [[nodiscard]] std::string translate(std::string_view key) const;

 private:
  struct State {
    std::shared_ptr<TranslationLoader> loader;
    std::map<std::string, std::string, std::less<>> localizedStrings;
    std::uint64_t requested = 0;  // loads asked for
    std::uint64_t applied = 0;    // the latest one applied
  };
  // Runs on its own: the service may be gone when the file comes.
  static Future<void> loadInto(std::weak_ptr<State> state, std::shared_ptr<TranslationLoader> loader,
                               std::uint64_t request, Locale locale);

  std::shared_ptr<State> _state;
};

}  // namespace tk
