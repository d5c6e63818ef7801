#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ios {

// The device's preferred languages, most preferred first, as language tags
// ("de-CH", "en"). On this machine they come from the POSIX locale settings:
// the colon-separated LANGUAGE list, then the locale of LC_ALL, else
// LC_MESSAGES, else LANG ("de_CH.UTF-8@euro" gives "de-CH"). As with gettext,
// LANGUAGE counts only when that locale names a language ("C" and "POSIX" do
// not); with none the list is empty.
// `variable` reads an environment variable (null when unset).
std::vector<std::string> preferredLanguages(const std::function<const char*(const char*)>& variable);

}  // namespace ios
