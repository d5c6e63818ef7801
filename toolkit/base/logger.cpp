/*
 * Sends each log line to the installed sink, or to stderr when there is none. One mutex guards the
 * sink and the writes. A capture's sink appends under that mutex too, so its lines can be read
 * while other threads log.
 */
#include "toolkit/base/logger.hpp"

#include <cstdio>
#include <mutex>

namespace tk {

namespace {

struct LogState {
  std::mutex mutex;
  std::function<void(std::string_view)> sink;
};

LogState& state() {
  static LogState s;
  return s;
}

}  // namespace

void Log::console(std::string_view line) { write(line); }

void Log::write(std::string_view line) {
  auto& s = state();
  std::lock_guard lock{s.mutex};
  if (s.sink) {
    // The sink runs with the mutex held, so it must not log itself.
    s.sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

Log::Sink Log::exchangeSink(Sink sink) {
  auto& s = state();
  std::lock_guard lock{s.mutex};
  std::swap(s.sink, sink);
  return sink;
}

Log::ScopedCapture::ScopedCapture()
    : _previous{exchangeSink([this](std::string_view line) { _lines.emplace_back(line); })} {}

Log::ScopedCapture::~ScopedCapture() { exchangeSink(std::move(_previous)); }

std::vector<std::string> Log::ScopedCapture::lines() const {
  // The sink appends under the log mutex, so read under it too.
  auto& s = state();
  std::lock_guard lock{s.mutex};
  return _lines;
}

}  // namespace tk
