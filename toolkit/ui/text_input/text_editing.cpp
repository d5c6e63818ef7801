/*
 * Measures and cuts UTF-8 text by what a reader sees as characters, and builds on that the
 * formatters that limit or filter an edit. ICU supplies the conversion to UTF-16 and the grapheme
 * boundaries. Three units are in play: strings are compared and sliced in bytes, limits count
 * graphemes, and selections count UTF-16 units. A formatter takes the old and new value and
 * returns the one to use, handing back either input unchanged where it can so that its selection
 * and composing range survive.
 */
#include <memory>
#include <regex>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "toolkit/ui/text_input/text_editing_controller.hpp"
#include "toolkit/ui/text_input/text_input_formatter.hpp"

namespace tk {

// The three measures differ: "é" is two bytes and one unit, while a plain emoji is four bytes and
// two units.
std::size_t utf16Length(std::string_view utf8) {
  return static_cast<std::size_t>(
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))).length());
}

namespace {
// Offsets (in UTF-16 units) of the grapheme boundaries of `text`.
std::vector<int32_t> graphemeBoundaries(const icu::UnicodeString& text) {
  std::vector<int32_t> out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !it) {
    // Without an iterator each UTF-16 unit counts as a character, so callers still get a list that
    // runs from 0 to the length.
    for (int32_t i = 0; i <= text.length(); ++i) out.push_back(i);
    return out;
  }
  it->setText(text);
  // Both ends are included, so n characters give n + 1 offsets. The functions below rely on that.
  for (int32_t p = it->first(); p != icu::BreakIterator::DONE; p = it->next()) out.push_back(p);
  return out;
}

icu::UnicodeString toUnicode(std::string_view utf8) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
}
}  // namespace

std::size_t characterCount(std::string_view utf8) {
  if (utf8.empty()) return 0;
  return graphemeBoundaries(toUnicode(utf8)).size() - 1;
}

std::string takeCharacters(std::string_view utf8, std::size_t count) {
  auto text = toUnicode(utf8);
  auto bounds = graphemeBoundaries(text);
  // Nothing to cut: the input is returned as its original bytes, and `bounds[count]` below stays
  // in range.
  if (count + 1 >= bounds.size()) return std::string(utf8);
  std::string out;
  // `bounds[count]` is the end of the last character kept. For "a👍🏽b" the offsets are 0, 1, 5, 6,
  // so a count of 2 cuts at 5, after the whole emoji. The substring only borrows from `text`,
  // which must live until the conversion is done.
  text.tempSubString(0, bounds[count]).toUTF8String(out);
  return out;
}

namespace {
// Adapts a plain function to the formatter interface, so small rules need no class of their own.
class FunctionFormatter final : public TextInputFormatter {
 public:
  explicit FunctionFormatter(std::function<TextEditingValue(const TextEditingValue&, const TextEditingValue&)> f)
      : _f(std::move(f)) {}
  TextEditingValue formatEditUpdate(const TextEditingValue& o, const TextEditingValue& n) const override {
    return _f(o, n);
  }

 private:
  std::function<TextEditingValue(const TextEditingValue&, const TextEditingValue&)> _f;
};
}  // namespace

std::shared_ptr<const TextInputFormatter> TextInputFormatter::withFunction(
    std::function<TextEditingValue(const TextEditingValue&, const TextEditingValue&)> format) {
  return std::make_shared<FunctionFormatter>(std::move(format));
}

TextEditingValue LengthLimitingTextInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                                    const TextEditingValue& newValue) const {
  if (characterCount(newValue.text) <= _maxLength) return newValue;
  // Already full: the edit is refused rather than cutting what was there.
  if (characterCount(oldValue.text) >= _maxLength) return oldValue;
  // Only what the edit inserted is cut, so a paste in the middle keeps the text
  // after it. The inserted run is what lies between the common start and end.
  const std::string_view before = oldValue.text;
  const std::string_view after = newValue.text;
  // Compared byte by byte, so the run can stop inside a character: "é" and "è" share their first
  // byte. The steps below move both ends back to a code point start.
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  // Limited to what `head` left over, so the two runs never overlap. For "aaaa" becoming
  // "aaaaaaaa", head takes all four and tail stays 0.
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  // On code point starts, never inside a UTF-8 sequence.
  const auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  while (head > 0 && head < after.size() && continuation(after[head])) --head;
  while (tail > 0 && continuation(after[after.size() - tail])) --tail;
  const std::string_view kept = after.substr(0, head);
  const std::string_view inserted = after.substr(head, after.size() - head - tail);
  const std::string_view rest = after.substr(after.size() - tail);
  // Counted as one joined string, because code points on either side of the gap may form a single
  // character.
  const std::size_t around = characterCount(std::string(kept) + std::string(rest));
  // The comparison comes first because the subtraction is unsigned and would wrap if the
  // surroundings alone filled the limit.
  const std::string fitted = around < _maxLength ? takeCharacters(inserted, _maxLength - around) : std::string{};
  std::string text = std::string(kept) + fitted;
  // Measured before `rest` is added, which puts the caret right after the inserted part.
  const auto caret = static_cast<int>(utf16Length(text));
  text += rest;
  return {std::move(text), TextSelection::collapsed(caret), {}};
}

struct FilteringTextInputFormatter::Pattern {
  std::regex regex;
};

FilteringTextInputFormatter::FilteringTextInputFormatter(const std::string& pattern, bool allow, std::string replacement)
    : _pattern(std::make_shared<const Pattern>(Pattern{std::regex(pattern)})),
      _allow(allow),
      _replacement(std::move(replacement)) {}

std::shared_ptr<const FilteringTextInputFormatter> FilteringTextInputFormatter::allow(const std::string& pattern,
                                                                                     std::string replacement) {
  return std::make_shared<FilteringTextInputFormatter>(pattern, true, std::move(replacement));
}

std::shared_ptr<const FilteringTextInputFormatter> FilteringTextInputFormatter::deny(const std::string& pattern,
                                                                                    std::string replacement) {
  return std::make_shared<FilteringTextInputFormatter>(pattern, false, std::move(replacement));
}

TextEditingValue FilteringTextInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                               const TextEditingValue& newValue) const {
  std::string out;
  if (_allow) {
    // The matches are joined in order and all else is dropped: "a1b2" with [0-9] gives "12".
    for (auto it = std::sregex_iterator(newValue.text.begin(), newValue.text.end(), _pattern->regex);
         it != std::sregex_iterator(); ++it) {
      out += it->str();
    }
  } else {
    out = std::regex_replace(newValue.text, _pattern->regex, _replacement);
  }
  // Nothing was filtered, so the value passes with its caret and composing range intact.
  if (out == newValue.text) return newValue;
  // The edit added only unwanted text, as when "12" becomes "1x2" under digits only. Returning the
  // old value keeps the caret where it was.
  if (out == oldValue.text) return oldValue;
  // The filtered text can be shorter or longer than the edit, so the edit's offsets may no longer
  // fit it and the caret goes to the end.
  return TextEditingValue::atEnd(std::move(out));
}

}  // namespace tk
