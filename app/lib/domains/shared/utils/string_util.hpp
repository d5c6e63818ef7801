#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

class StringUtil {
 public:
  StringUtil() = delete;

  // The length of UTF-8 text in UTF-16 code units, as the system counts text
  // lengths. A byte that starts no valid sequence counts as one unit.
  static std::size_t utf16Length(std::string_view text) noexcept {
    std::size_t units = 0;
    for (unsigned char c : text) {
      if ((c & 0xC0u) != 0x80u) ++units;  // every lead byte starts a character
      if (c >= 0xF0u) ++units;            // characters outside the BMP take two
    }
    return units;
  }

  // Unicode lower case, independent of the device language ("Première" gives
  // "première").
  static std::string toLowerCase(std::string_view text);
  // Without leading and trailing Unicode white space.
  static std::string trim(std::string_view text);
  // ASCII upper case, for codes ("ch" gives "CH").
  static std::string toUpperAscii(std::string_view text);
};

}  // namespace quorvel
