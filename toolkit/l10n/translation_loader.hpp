#pragma once

#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/l10n/locale.hpp"

namespace tk {

// Where the translation files come from: the text of a locale's file, or an
// error when it cannot be read.
class TranslationLoader {
 public:
  TranslationLoader() = default;
  TranslationLoader(const TranslationLoader&) = delete;
  TranslationLoader& operator=(const TranslationLoader&) = delete;
  virtual ~TranslationLoader() = default;

  virtual Future<std::string> load(const Locale& locale) = 0;
};

}  // namespace tk
