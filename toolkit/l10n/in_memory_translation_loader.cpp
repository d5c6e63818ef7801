/*
 * Answers each load at once from the stored map, as a finished or failed future.
 */
#include "toolkit/l10n/in_memory_translation_loader.hpp"

#include <stdexcept>

namespace tk {

Future<std::string> InMemoryTranslationLoader::load(const Locale& locale) {
  const auto tag = locale.toLanguageTag();
  // Recorded before the lookup, so failed loads are listed too.
  _requested.push_back(tag);
  auto it = _files.find(tag);
  if (it == _files.end()) return Future<std::string>::error(std::runtime_error("no translations for " + tag));
  return Future<std::string>::value(it->second);
}

}  // namespace tk
