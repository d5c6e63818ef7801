#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvel {

// Three-part version numbers ("1.10.0"). The forced version comes from the
// remote configuration, so any text is read: a missing or non-numeric part
// reads as 0, and parts after the third are ignored.
class VersionUtil {
 public:
  VersionUtil() = delete;

  // The first three parts as numbers ("1.10.0" gives {1, 10, 0}, "2" {2, 0, 0},
  // "1.x.0" {1, 0, 0}); a part too large for the type saturates.
  static std::array<std::int64_t, 3> versionParts(std::string_view version);
  // a × 100000 + b × 1000 + c: 110000 for "1.10.0". Parts of 1000 or more make
  // different versions meet, so comparisons use `isVersionLower`.
  static std::int64_t getExtendedVersionNumber(std::string_view version);
  // Compares the three parts in order: "1.9.9" is lower than "1.10.0", and
  // "1.1000.0" lower than "2.0.0".
  static bool isVersionLower(std::string_view version, std::string_view other);
};

}  // namespace quorvel
