/*
 * Picks one locale from the environment, then builds the list of tags without repeats: the
 * LANGUAGE entries first, that locale's own tag last unless LANGUAGE already named it.
 */
#include "platform/ios/preferred_languages.hpp"

#include <algorithm>
#include <string_view>

namespace ios {

namespace {

// "de_CH.UTF-8@euro" -> "de-CH"; empty for no language.
std::string languageTag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string tag{locale};
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

void addTags(std::string_view list, std::vector<std::string>& out) {
  while (!list.empty()) {
    const auto end = list.find(':');
    // With no colon left, end is npos and substr takes the rest. The break below has to come
    // before remove_prefix, since npos + 1 wraps to 0 and the loop would never end.
    if (auto tag = languageTag(list.substr(0, end)); !tag.empty()) {
      if (std::find(out.begin(), out.end(), tag) == out.end()) out.push_back(std::move(tag));
    }
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
}

}  // namespace

std::vector<std::string> preferredLanguages(const std::function<const char*(const char*)>& variable) {
  std::vector<std::string> out;
  // LANGUAGE only counts alongside a real locale, as gettext has it.
  std::string_view locale;
  // An empty value counts as unset, so the search goes on to the next name.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = variable(name); value != nullptr && *value != '\0') {
      locale = value;
      break;
    }
  }
  if (languageTag(locale).empty()) return out;
  if (const char* list = variable("LANGUAGE")) addTags(list, out);
  addTags(locale, out);
  return out;
}

}  // namespace ios
