#pragma once

#include <string>
#include <string_view>

#include "toolkit/async/change_notifier.hpp"

namespace tk {

// Offsets count UTF-16 code units, as the platform's text input does.
std::size_t utf16Length(std::string_view utf8);
// User-perceived characters (grapheme clusters), as length limits count them.
std::size_t characterCount(std::string_view utf8);
// The first `count` characters of `utf8`.
std::string takeCharacters(std::string_view utf8, std::size_t count);

struct TextSelection {
  int baseOffset = -1;
  int extentOffset = -1;

  static TextSelection collapsed(int offset) { return {offset, offset}; }
  bool isValid() const { return baseOffset >= 0 && extentOffset >= 0; }
  bool isCollapsed() const { return baseOffset == extentOffset; }
  int start() const { return baseOffset < extentOffset ? baseOffset : extentOffset; }
  int end() const { return baseOffset < extentOffset ? extentOffset : baseOffset; }
  friend bool operator==(const TextSelection&, const TextSelection&) = default;
};

struct TextEditingValue {
  std::string text;
  TextSelection selection;
  TextSelection composing;  // the range the input method is composing, or invalid

  // `text` with the cursor after its end.
  static TextEditingValue atEnd(std::string text) {
    const auto end = static_cast<int>(utf16Length(text));
    return {std::move(text), TextSelection::collapsed(end), {}};
  }
  friend bool operator==(const TextEditingValue&, const TextEditingValue&) = default;
};

// The text and selection of an editable field. Owned by whoever creates it (a
// screen's state or the field itself); listeners hear every change.
class TextEditingController : public ChangeNotifier {
 public:
  explicit TextEditingController(std::string text = {}) : _value(TextEditingValue::atEnd(std::move(text))) {}

  const std::string& text() const noexcept { return _value.text; }
  // Replaces the text and puts the cursor at its end.
  void setText(std::string text) { setValue(TextEditingValue::atEnd(std::move(text))); }
  const TextSelection& selection() const noexcept { return _value.selection; }
  void setSelection(TextSelection selection) {
    auto v = _value;
    v.selection = selection;
    setValue(std::move(v));
  }
  const TextEditingValue& value() const noexcept { return _value; }
  void setValue(TextEditingValue value) {
    if (value == _value) return;
    _value = std::move(value);
    notifyListeners();
  }
  void clear() { setValue(TextEditingValue::atEnd({})); }

 private:
  TextEditingValue _value;
};

}  // namespace tk
