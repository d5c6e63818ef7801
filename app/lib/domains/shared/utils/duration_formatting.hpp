#pragma once

#include <chrono>
#include <string>

namespace quorvel {

class DurationFormatting {
 public:
  DurationFormatting() = delete;

  // "mm:ss": minutes within the hour and seconds within the minute, whole hours
  // dropped (1 h 2 min 3 s gives "02:03"). A negative duration reads as zero.
  static std::string toMinutesSeconds(std::chrono::milliseconds duration);
};

}  // namespace quorvel
