/*
 * Stamps a report, stores it in a vector and, when a directory is set, appends it to the log as
 * one JSON line. One mutex covers both the vector and the append, so log lines follow the vector's
 * order and do not interleave between threads. The time callback runs before that mutex is taken.
 */
#include "platform/crash/local_crash_reporter.hpp"

#include <fstream>
#include <system_error>

#include "toolkit/async/event_loop.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/logger.hpp"

namespace platform {

namespace {

tk::DateTime loopOrSystemNow() {
  if (auto* loop = tk::EventLoop::currentOrNull()) return loop->clock().nowUtc();
  // Worker threads have no loop; they still need a timestamp.
  return tk::SystemClock{}.nowUtc();
}

nlohmann::ordered_json toJsonLine(const CrashReport& report) {
  nlohmann::ordered_json line;
  // The explicit ordered_json gives both branches of the conditional a common type. A missing
  // value becomes JSON null, so the key stays in the line.
  line["time"] = report.recordedAt ? nlohmann::ordered_json(report.recordedAt->toUtc().toIso8601String()) : nullptr;
  line["fatal"] = report.fatal;
  line["error"] = report.error;
  line["reason"] = report.reason ? nlohmann::ordered_json(*report.reason) : nullptr;
  line["stack"] = report.stack ? nlohmann::ordered_json(*report.stack) : nullptr;
  return line;
}

}  // namespace

LocalCrashReporter::LocalCrashReporter() : LocalCrashReporter(Options{}) {}

LocalCrashReporter::LocalCrashReporter(Options options) : _options(std::move(options)) {
  // Calling an empty function would throw, and the report would be lost before it was stored.
  if (!_options.now) _options.now = loopOrSystemNow;
}

void LocalCrashReporter::recordError(CrashReport report) {
  try {
    if (!report.recordedAt) report.recordedAt = _options.now();
    std::lock_guard lock(_mutex);
    // Stored before the write, so an exception in appendLine still leaves the report in memory.
    _reports.push_back(report);
    if (!_options.dataDirectory.empty()) appendLine(report);
  } catch (const std::exception& error) {
    tk::Log::console("[Crash] record failed: {}", error.what());
  }
}

void LocalCrashReporter::appendLine(const CrashReport& report) {
  // The code is not checked here: if the directory is missing, the stream below fails to open and
  // the final check reports it.
  std::error_code ec;
  std::filesystem::create_directories(_options.dataDirectory, ec);
  std::ofstream out(_options.dataDirectory / kFileName, std::ios::app | std::ios::binary);
  // Invalid UTF-8 in an error text must not lose the report: replace it.
  out << toJsonLine(report).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  // Pushes the buffered bytes out now, so that the state tested next reflects the write.
  out.flush();
  if (!out) tk::Log::console("[Crash] write failed: {}", (_options.dataDirectory / kFileName).string());
}

std::vector<CrashReport> LocalCrashReporter::reports() const {
  std::lock_guard lock(_mutex);
  return _reports;
}

std::vector<std::string> LocalCrashReporter::errors() const {
  std::lock_guard lock(_mutex);
  std::vector<std::string> result;
  result.reserve(_reports.size());
  for (const auto& report : _reports) result.push_back(report.error);
  return result;
}

std::optional<std::filesystem::path> LocalCrashReporter::logFile() const {
  if (_options.dataDirectory.empty()) return std::nullopt;
  return _options.dataDirectory / kFileName;
}

void LocalCrashReporter::clear() {
  std::lock_guard lock(_mutex);
  _reports.clear();
}

}  // namespace platform
