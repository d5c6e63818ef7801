/*
 * Prepares text and dates for display through three independent helpers. Capitalizing works on
 * ICU's user-perceived characters, removing accents works on single code points through a fixed
 * table, and date formatting parses by hand before the toolkit writes the French text. The parsing
 * helpers share a position that moves forward through the text, so they must be called in the
 * order of the date's parts.
 */
#include "app/lib/domains/shared/utils/date_string_formatter.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <array>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "app/lib/domains/shared/utils/string_util.hpp"
#include "toolkit/l10n/date_format.hpp"

namespace quorvel {

namespace {

// Each accented letter and the plain letter it becomes.
constexpr std::array<std::pair<char32_t, char>, 61> kPlainLetters{{
    {U'À', 'A'}, {U'Á', 'A'}, {U'Â', 'A'}, {U'Ã', 'A'}, {U'Ä', 'A'}, {U'Å', 'A'},
    {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ã', 'a'}, {U'ä', 'a'}, {U'å', 'a'},
    {U'Ò', 'O'}, {U'Ó', 'O'}, {U'Ô', 'O'}, {U'Õ', 'O'}, {U'Ö', 'O'}, {U'Ø', 'O'},
    {U'ò', 'o'}, {U'ó', 'o'}, {U'ô', 'o'}, {U'õ', 'o'}, {U'ö', 'o'}, {U'ø', 'o'},
    {U'È', 'E'}, {U'É', 'E'}, {U'Ê', 'E'}, {U'Ë', 'E'},
    {U'è', 'e'}, {U'é', 'e'}, {U'ê', 'e'}, {U'ë', 'e'}, {U'ð', 'e'},
    {U'Ç', 'C'}, {U'ç', 'c'}, {U'Ð', 'D'},
    {U'Ì', 'I'}, {U'Í', 'I'}, {U'Î', 'I'}, {U'Ï', 'I'},
    {U'ì', 'i'}, {U'í', 'i'}, {U'î', 'i'}, {U'ï', 'i'},
    {U'Ù', 'U'}, {U'Ú', 'U'}, {U'Û', 'U'}, {U'Ü', 'U'},
    {U'ù', 'u'}, {U'ú', 'u'}, {U'û', 'u'}, {U'ü', 'u'},
    {U'Ñ', 'N'}, {U'ñ', 'n'}, {U'Š', 'S'}, {U'š', 's'},
    {U'Ÿ', 'Y'}, {U'ÿ', 'y'}, {U'ý', 'y'}, {U'Ž', 'Z'}, {U'ž', 'z'},
}};

// Returns nothing for a code point outside the table, including the negative value that marks
// malformed UTF-8.
std::optional<char> plainLetterOf(UChar32 codePoint) {
  for (const auto& [accented, plain] : kPlainLetters) {
    if (static_cast<UChar32>(accented) == codePoint) return plain;
  }
  return std::nullopt;
}

// Reads a run of 1..maxDigits digits at `at`, then advances past it.
std::optional<int> readNumber(std::string_view text, std::size_t& at, std::size_t maxDigits) {
  std::size_t digits = 0;
  int value = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    // The digit limit also keeps the value small enough for an int. The position may already have
    // moved on failure, so a caller must give up rather than retry from it.
    if (++digits > maxDigits) return std::nullopt;
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

bool readSeparator(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '-') return false;
  ++at;
  return true;
}

}  // namespace

std::string DateStringFormatter::capitalize(std::string_view text) {
  if (text.empty()) return {};
  // The text is made valid first so that the byte length measured after the round trip through
  // UTF-16 also fits this copy.
  const std::string valid = StringUtil::toValidUtf8(text);
  const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(), static_cast<int32_t>(valid.size())));
  // The first user-perceived character: a letter with its combining accents.
  thread_local std::unique_ptr<icu::BreakIterator> graphemes = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  // Fallback when no break iterator could be made: one whole code point, never half of a surrogate
  // pair.
  int32_t firstEnd = unicode.moveIndex32(0, 1);
  if (graphemes) {
    graphemes->setText(unicode);
    const int32_t boundary = graphemes->following(0);
    if (boundary != icu::BreakIterator::DONE) firstEnd = boundary;
  }
  std::string firstBytes;
  unicode.tempSubString(0, firstEnd).toUTF8String(firstBytes);
  std::string out;
  icu::UnicodeString first = unicode.tempSubString(0, firstEnd);
  // The root locale keeps the result independent of the device's language: "i" becomes "I" even
  // under Turkish rules. Upper case can be longer than the original, as "ß" becomes "SS".
  first.toUpper(icu::Locale::getRoot()).toUTF8String(out);
  // The rest is copied from where the original first character ended, not from the length of its
  // upper-case form.
  out.append(valid, firstBytes.size());
  return out;
}

// Replaces only the single code points in the table, each two bytes in UTF-8 and one afterwards,
// so the reserved size suffices. A letter followed by a separate combining accent passes through
// unchanged.
std::string DateStringFormatter::withoutAccents(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    UChar32 codePoint = 0;
    U8_NEXT(text.data(), at, text.size(), codePoint);
    if (const auto plain = plainLetterOf(codePoint)) {
      out.push_back(*plain);
    } else {
      // Copies the original bytes rather than encoding the code point again, so malformed bytes
      // also come through as they were.
      out.append(text.substr(start, at - start));
    }
  }
  return out;
}

std::string DateStringFormatter::toFormattedDateString(std::string_view text) {
  static constexpr std::string_view kInvalid = "Invalid date";
  std::size_t at = 0;
  const auto year = readNumber(text, at, 4);
  if (!year || !readSeparator(text, at)) return std::string(kInvalid);
  const auto month = readNumber(text, at, 2);
  if (!month || !readSeparator(text, at)) return std::string(kInvalid);
  // Reading stops at the first non-digit, so the "T" of a following time ends the day and the rest
  // is ignored.
  const auto day = readNumber(text, at, 2);
  if (!day) return std::string(kInvalid);
  // With the day at most 31, a carry can reach only the next month, which the month comparison
  // below detects: 2023-02-30 becomes 2 March, and 3 differs from 2.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::string(kInvalid);
  const auto value = tk::DateTime::utc(*year, *month, *day);
  // Day 31 of a 30-day month carries over: that is not a date.
  if (value.month() != *month) return std::string(kInvalid);
  // The French locale is named here rather than set for the whole process:
  // other formatting in the app keeps the interface language.
  static const tk::DateFormat kFrenchDay("EEEE d MMM", tk::Locale("fr", "FR"));
  return kFrenchDay.format(value);
}

}  // namespace quorvel
