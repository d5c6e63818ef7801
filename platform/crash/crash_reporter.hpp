#pragma once

#include "platform/crash/crash_report.hpp"

namespace platform {

// Crash reporting as the app sees it. Recording never fails towards the
// caller and may be called from any thread (models are decoded on workers).
class CrashReporter {
 public:
  virtual ~CrashReporter() = default;
  virtual void recordError(CrashReport report) = 0;
};

}  // namespace platform
