#include "app/lib/domains/shared/utils/score_util.hpp"

#include <cstdint>
#include <cstdlib>

namespace quorvel {

int ScoreUtil::computeScore(int correct, int total) {
  if (total == 0) return 0;
  // In whole numbers: a double quotient puts 29 of 200 (14.5) just below the half.
  const std::int64_t numerator = std::int64_t{correct} * 100;
  const std::int64_t denominator = total;
  const std::int64_t magnitude = (2 * std::llabs(numerator) + std::llabs(denominator)) / (2 * std::llabs(denominator));
  return static_cast<int>((numerator < 0) != (denominator < 0) ? -magnitude : magnitude);
}

}  // namespace quorvel
