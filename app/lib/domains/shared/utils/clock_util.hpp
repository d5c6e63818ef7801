#pragma once

#include "toolkit/base/date_time.hpp"

namespace quorvel {

// "Now" for code without a clock at hand (model readers and copies): the loop
// clock of the calling thread. Rows can also be decoded on a worker thread,
// which has no loop; there the system clock answers.
class ClockUtil {
 public:
  ClockUtil() = delete;
  static tk::DateTime nowLocal();
  static tk::DateTime nowUtc();
};

}  // namespace quorvel
