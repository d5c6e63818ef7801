#pragma once

#include <string>

#include "app/lib/domains/shared/models/translated_text.hpp"
#include "toolkit/l10n/locale.hpp"

namespace tk {
class BuildContext;
}

namespace quorvel {

// Picks the slot of a five-language text for the interface's locale.
class TranslateUtil {
 public:
  TranslateUtil() = delete;

  // The locale in force where `context` is.
  static std::string translateText(const TranslatedText& text, tk::BuildContext& context);
  // "es", "de", "nl" and "en" pick their slot; any other locale, French ones
  // and every locale with a country included, picks French.
  static std::string translateText(const TranslatedText& text, const tk::Locale& locale);
};

}  // namespace quorvel
