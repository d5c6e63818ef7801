#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/crash/crash_reporter.hpp"
#include "toolkit/base/date_time.hpp"

namespace platform {

// Crash reporting kept on the device: every report is held in memory (tests
// read it back) and, when a data directory is given, appended as one JSON line
// to `crash_reports.jsonl` there. A failed write is printed once per failure
// and the report stays in memory.
class LocalCrashReporter final : public CrashReporter {
 public:
  static constexpr const char* kFileName = "crash_reports.jsonl";

  struct Options {
    // Empty: memory only.
    std::filesystem::path dataDirectory;
    // Stamps reports; defaults to the calling thread's loop clock (system
    // time on threads without a loop).
    std::function<tk::DateTime()> now;
  };

  LocalCrashReporter();
  explicit LocalCrashReporter(Options options);

  void recordError(CrashReport report) override;

  [[nodiscard]] std::vector<CrashReport> reports() const;
  // The `error` texts of the reports, oldest first.
  [[nodiscard]] std::vector<std::string> errors() const;
  [[nodiscard]] std::optional<std::filesystem::path> logFile() const;
  void clear();

 private:
  void appendLine(const CrashReport& report);

  Options _options;
  mutable std::mutex _mutex;
  std::vector<CrashReport> _reports;
};

}  // namespace platform
