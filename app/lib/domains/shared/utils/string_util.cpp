#include "app/lib/domains/shared/utils/string_util.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace quorvel {

namespace {
icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}
}  // namespace

std::size_t StringUtil::utf16Length(std::string_view text) { return static_cast<std::size_t>(fromUtf8(text).length()); }

std::string StringUtil::toLowerCase(std::string_view text) {
  std::string result;
  fromUtf8(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
  return result;
}

std::string StringUtil::trim(std::string_view text) {
  std::string result;
  fromUtf8(text).trim().toUTF8String(result);
  return result;
}

std::string StringUtil::toUpperAscii(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  });
  return result;
}

}  // namespace quorvel
