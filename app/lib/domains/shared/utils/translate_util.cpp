/*
 * Finds the locale around a context and passes it to the second overload, which compares the
 * locale's whole name, so anything but an exact match ends in French.
 */
#include "app/lib/domains/shared/utils/translate_util.hpp"

#include "toolkit/ui/widgets/locale_scope.hpp"

namespace quorvel {

std::string TranslateUtil::translateText(const TranslatedText& text, tk::BuildContext& context) {
  return translateText(text, tk::LocaleScope::of(context));
}

std::string TranslateUtil::translateText(const TranslatedText& text, const tk::Locale& locale) {
  const auto name = locale.toString();
  if (name == "es") return text.es();
  if (name == "de") return text.de();
  if (name == "nl") return text.nl();
  if (name == "en") return text.en();
  return text.fr();
}

}  // namespace quorvel
