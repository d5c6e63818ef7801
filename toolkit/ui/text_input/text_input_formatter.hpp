#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/ui/text_input/text_editing_controller.hpp"

namespace tk {

// Checks or reshapes an edit before it reaches the field. Returning `oldValue`
// refuses the edit.
class TextInputFormatter {
 public:
  virtual ~TextInputFormatter() = default;
  virtual TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                            const TextEditingValue& newValue) const = 0;

  static std::shared_ptr<const TextInputFormatter> withFunction(
      std::function<TextEditingValue(const TextEditingValue&, const TextEditingValue&)> format);
};

using TextInputFormatterPtr = std::shared_ptr<const TextInputFormatter>;

// At most `maxLength` characters: a longer edit is cut, unless the field was
// already full, in which case it is refused.
class LengthLimitingTextInputFormatter final : public TextInputFormatter {
 public:
  explicit LengthLimitingTextInputFormatter(std::size_t maxLength) : _maxLength(maxLength) {}
  TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                    const TextEditingValue& newValue) const override;

 private:
  std::size_t _maxLength;
};

// Keeps (allow) or removes (deny) what matches a pattern. The pattern applies to
// the UTF-8 text; character classes beyond ASCII need care.
class FilteringTextInputFormatter final : public TextInputFormatter {
 public:
  static std::shared_ptr<const FilteringTextInputFormatter> allow(const std::string& pattern,
                                                                 std::string replacement = {});
  static std::shared_ptr<const FilteringTextInputFormatter> deny(const std::string& pattern,
                                                                std::string replacement = {});
  static std::shared_ptr<const FilteringTextInputFormatter> digitsOnly() { return allow("[0-9]"); }
  static std::shared_ptr<const FilteringTextInputFormatter> singleLine() { return deny("\n"); }

  // `pattern` is an ECMAScript regular expression; a malformed one throws std::regex_error.
  FilteringTextInputFormatter(const std::string& pattern, bool allow, std::string replacement);
  TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                    const TextEditingValue& newValue) const override;

 private:
  // The compiled expression stays in the source: <regex> is too heavy for a header every screen reads.
  struct Pattern;
  std::shared_ptr<const Pattern> _pattern;
  bool _allow;
  std::string _replacement;
};

}  // namespace tk
