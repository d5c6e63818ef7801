#pragma once

#include "toolkit/async/future.hpp"

namespace quorvel {

// The coach's advice of the day: today's stored advice, or a new one started
// from the profile's advice topics. The coach subsystem provides it to the
// view tree under this type; where none is provided, there is no advice.
class CoachDailyAdvice {
 public:
  virtual ~CoachDailyAdvice() = default;
  // May fail; the launch synchronization ignores its failure.
  virtual tk::Future<void> getDailyCoachAdvice() = 0;
};

}  // namespace quorvel
