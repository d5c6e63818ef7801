/*
 * Builds two lookup tables in one pass over the text, so that later conversions in either
 * direction are a clamp and an array read.
 */
#include "toolkit/text/detail/utf16_index.hpp"

#include <algorithm>

namespace tk::detail {

Utf16Index::Utf16Index(std::string_view utf8) : _bytes(static_cast<int>(utf8.size())) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    _units = _bytes;
    return;
  }
  // One extra entry holds the end of the text. For characters of 1, 2 and 4 bytes, _unitAtByte is
  // {0, 1, 1, 2, 2, 2, 2, 4} and _byteAtUnit is {0, 1, 3, 3, 7}.
  _unitAtByte.assign(utf8.size() + 1, 0);
  _byteAtUnit.reserve(utf8.size() + 1);
  int unit = 0;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::size_t end = std::min(i + length, utf8.size());
    const int units = length == 4 ? 2 : 1;
    for (std::size_t b = i; b < end; ++b) _unitAtByte[b] = unit;
    for (int u = 0; u < units; ++u) _byteAtUnit.push_back(static_cast<int>(i));
    unit += units;
    i = end;
  }
  _unitAtByte[utf8.size()] = unit;
  _byteAtUnit.push_back(_bytes);
  _units = unit;
}

int Utf16Index::utf16At(int byte) const {
  byte = std::clamp(byte, 0, _bytes);
  // No table means ASCII or empty text, where both indexes are equal.
  return _unitAtByte.empty() ? byte : _unitAtByte[static_cast<std::size_t>(byte)];
}

int Utf16Index::byteAt(int utf16) const {
  utf16 = std::clamp(utf16, 0, _units);
  return _byteAtUnit.empty() ? utf16 : _byteAtUnit[static_cast<std::size_t>(utf16)];
}

}  // namespace tk::detail
