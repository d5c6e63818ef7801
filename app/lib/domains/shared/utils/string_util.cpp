/*
 * Handles UTF-8 text through ICU. Length and case changes convert to UTF-16 first, which also
 * replaces invalid sequences; trim works on the bytes and so repairs them with toValidUtf8
 * beforehand. toUpperAscii alone uses no ICU.
 */
#include "app/lib/domains/shared/utils/string_util.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace quorvel {

namespace {
icu::UnicodeString fromUtf8(std::string_view text) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}
}  // namespace

// "é" counts 1, though it takes two bytes; a character above U+FFFF, such as an emoji, counts 2.
std::size_t StringUtil::utf16Length(std::string_view text) { return static_cast<std::size_t>(fromUtf8(text).length()); }

std::string StringUtil::toLowerCase(std::string_view text) {
  std::string result;
  // The root locale keeps "I" to "i" even on a Turkish device, where it would otherwise become a
  // dotless i.
  fromUtf8(text).toLower(icu::Locale::getRoot()).toUTF8String(result);
  return result;
}

std::string StringUtil::toUpperCase(std::string_view text) {
  std::string result;
  fromUtf8(text).toUpper(icu::Locale::getRoot()).toUTF8String(result);
  return result;
}

namespace {
// U+FEFF does not have the White_Space property, so it is tested by itself.
bool isTrimmedCodePoint(UChar32 c) { return c == 0xFEFF || u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }
}  // namespace

std::string StringUtil::trim(std::string_view text) {
  // The UNSAFE macros below check neither bounds nor form, so they may only walk valid UTF-8.
  const std::string valid = toValidUtf8(text);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(valid.data());
  const auto length = static_cast<std::int32_t>(valid.size());
  std::int32_t start = 0;
  while (start < length) {
    std::int32_t next = start;
    UChar32 c = 0;
    U8_NEXT_UNSAFE(bytes, next, c);
    if (!isTrimmedCodePoint(c)) break;
    start = next;
  }
  std::int32_t end = length;
  // With nothing but white space, start already equals length, so this loop is skipped and the
  // result is empty.
  while (end > start) {
    std::int32_t previous = end;
    UChar32 c = 0;
    U8_PREV_UNSAFE(bytes, previous, c);
    if (!isTrimmedCodePoint(c)) break;
    end = previous;
  }
  return valid.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

std::string StringUtil::toValidUtf8(std::string_view text) {
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t at = 0;
  while (at < length) {
    UChar32 c = 0;
    U8_NEXT(text.data(), at, length, c);
    // U8_NEXT gives a negative value for an ill-formed sequence; the first one sends the whole
    // text through the conversion.
    if (c < 0) {
      std::string result;
      fromUtf8(text).toUTF8String(result);
      return result;
    }
  }
  return std::string(text);
}

std::string StringUtil::toUpperAscii(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) {
    // Bytes from 0x80 up pass unchanged, so multi-byte characters stay whole.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
  });
  return result;
}

}  // namespace quorvel
