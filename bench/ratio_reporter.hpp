#pragma once

// Keeps each benchmark's time per iteration so that a program can print the
// ratio of two of them (the work beside its reference) once they ran.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime() * unitFactor(run);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatio(const char* what, const char* a, const char* b, double target) const {
    const auto x = times.find(a);
    const auto y = times.find(b);
    if (x == times.end() || y == times.end() || y->second <= 0) return;
    const double ratio = x->second / y->second;
    std::printf("%s: %s / %s = %.2f (target at most %.1f: %s)\n", what, a, b, ratio, target,
                ratio <= target ? "met" : "NOT MET");
  }

  std::map<std::string, double> times;  // nanoseconds

 private:
  static double unitFactor(const Run& run) {
    switch (run.time_unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
};

}  // namespace bench
