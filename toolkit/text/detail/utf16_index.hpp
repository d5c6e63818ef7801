#pragma once

#include <string_view>
#include <vector>

namespace tk::detail {

// Converts between byte indexes of a valid UTF-8 text and UTF-16 offsets (what
// text fields count). ASCII texts need no tables.
class Utf16Index {
 public:
  explicit Utf16Index(std::string_view utf8);

  int byteLength() const { return _bytes; }
  int utf16Length() const { return _units; }
  // The offset of the character holding `byte` (clamped to the text).
  int utf16At(int byte) const;
  // The byte where the character at `utf16` starts; an offset inside a
  // surrogate pair gives its character's start; clamped to the text.
  int byteAt(int utf16) const;

 private:
  int _bytes = 0;
  int _units = 0;
  std::vector<int> _unitAtByte;  // empty for ASCII
  std::vector<int> _byteAtUnit;
};

}  // namespace tk::detail
