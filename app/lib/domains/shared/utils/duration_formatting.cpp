/*
 * Cuts to whole seconds instead of rounding, so 59,999 ms gives "00:59"; 3,600,000 ms wraps to
 * "00:00".
 */
#include "app/lib/domains/shared/utils/duration_formatting.hpp"

#include <fmt/format.h>

namespace quorvel {

std::string DurationFormatting::toMinutesSeconds(std::chrono::milliseconds duration) {
  const auto totalSeconds = duration.count() < 0 ? 0 : duration.count() / 1000;
  return fmt::format("{:02}:{:02}", (totalSeconds / 60) % 60, totalSeconds % 60);
}

}  // namespace quorvel
