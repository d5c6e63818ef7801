#pragma once

// The ratio of a piece of work's time to its reference's, measured in pairs:
// each round runs the reference and then the work back to back, and the
// median of the rounds' ratios is kept. Two separate benchmarks' means can be
// seconds apart, and a virtual machine's speed drifts over seconds; a pair
// runs within milliseconds, at one speed. What the work returns is dropped
// after its time is taken: freeing a result is its user's cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <type_traits>
#include <vector>

namespace bench {

template <class Work, class Reference>
double pairedRatio(Work&& work, Reference&& reference, int rounds = 41) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> ratios;
  ratios.reserve(static_cast<std::size_t>(rounds));
  reference();  // warm: the first run of each pays one-off costs
  work();
  for (int i = 0; i < rounds; ++i) {
    const auto t0 = Clock::now();
    reference();
    const auto t1 = Clock::now();
    Clock::time_point t2;
    if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
      work();
      t2 = Clock::now();
    } else {
      const auto result = work();
      t2 = Clock::now();
    }
    const std::chrono::duration<double> referenceTime = t1 - t0;
    const std::chrono::duration<double> workTime = t2 - t1;
    if (referenceTime.count() > 0) ratios.push_back(workTime / referenceTime);
  }
  if (ratios.empty()) return 0;
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  return *middle;
}

inline void printPairedRatio(const char* what, double ratio, double target) {
  std::printf("%s, paired: %.2f (target at most %.1f: %s)\n", what, ratio, target, ratio <= target ? "met" : "NOT MET");
}

}  // namespace bench
