#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

class StringUtil {
 public:
  StringUtil() = delete;

  // The length of UTF-8 text in UTF-16 code units, as the system counts text
  // lengths (invalid UTF-8 counts as replacement characters).
  static std::size_t utf16Length(std::string_view text);

  // Unicode lower case, independent of the device language ("Première" gives
  // "première").
  static std::string toLowerCase(std::string_view text);
  // Unicode upper case, independent of the device language ("À propos" gives "À PROPOS").
  static std::string toUpperCase(std::string_view text);
  // Without leading and trailing white space: the Unicode White_Space
  // characters (U+00A0 and the line ends included) and U+FEFF.
  static std::string trim(std::string_view text);
  // The text itself when it is valid UTF-8, else a copy with each invalid
  // sequence replaced by U+FFFD.
  static std::string toValidUtf8(std::string_view text);
  // ASCII upper case, for codes ("ch" gives "CH").
  static std::string toUpperAscii(std::string_view text);
};

}  // namespace quorvel
