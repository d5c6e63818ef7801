/*
 * Draws a number below 1,000,000 and writes it as six base-36 digits.
 */
#include "app/lib/domains/shared/utils/uuid_util.hpp"

namespace quorvel {

std::string UuidUtil::generateShortUUID() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return generateShortUUID(generator);
}

std::string UuidUtil::generateShortUUID(std::mt19937& generator) {
  std::uniform_int_distribution<std::uint32_t> draw(0, 999'999);
  return shortIdOf(draw(generator));
}

std::string UuidUtil::shortIdOf(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string id(6, '0');
  // Digits are written from the right, and the zeros never reached are the padding, so 37 gives
  // "000011".
  for (auto position = id.rbegin(); value != 0 && position != id.rend(); ++position) {
    *position = kDigits[value % 36];
    value /= 36;
  }
  return id;
}

}  // namespace quorvel
