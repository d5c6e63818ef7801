#pragma once

#include <random>
#include <string>

namespace quorvel {

// Short random identifiers: a number below 1,000,000 in base 36 (lower-case
// letters), left-padded with "0" to six characters, so from "000000" to
// "00lflr".
class UuidUtil {
 public:
  UuidUtil() = delete;

  // Draws from a generator seeded once per thread by the system.
  static std::string generateShortUUID();
  // Draws from `generator` (tests pass a seeded one).
  static std::string generateShortUUID(std::mt19937& generator);
  // `value` (below 1,000,000) written as above.
  static std::string shortIdOf(std::uint32_t value);
};

}  // namespace quorvel
