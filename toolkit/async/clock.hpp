#pragma once

#include <chrono>

#include "toolkit/base/date_time.hpp"
#include "toolkit/base/local_zone.hpp"

namespace tk {

class EventLoop;

// Where time comes from. Wall time (`now`) is a UTC instant; timers run on the
// monotonic reading so that a wall-clock jump neither fires nor delays them.
class Clock {
 public:
  using WallTime = std::chrono::system_clock::time_point;
  using Monotonic = std::chrono::nanoseconds;

  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;

  virtual WallTime now() const = 0;
  virtual Monotonic monotonic() const = 0;
  // False for test clocks: only `advance` moves them, so the loop never waits on them.
  virtual bool isRealTime() const = 0;

  // The device's zone; tests set it with LocalZone::Override.
  const date::time_zone* localZone() const { return LocalZone::current(); }
  // The current instant as a local value, as the app reads "now".
  DateTime nowLocal() const { return DateTime::fromInstant(now(), false); }
  DateTime nowUtc() const { return DateTime::fromInstant(now(), true); }

 protected:
  friend class EventLoop;
  virtual void attach(EventLoop*) {}
  virtual void detach(EventLoop*) {}
};

class SystemClock final : public Clock {
 public:
  WallTime now() const override { return std::chrono::system_clock::now(); }
  Monotonic monotonic() const override {
    return std::chrono::duration_cast<Monotonic>(std::chrono::steady_clock::now().time_since_epoch());
  }
  bool isRealTime() const override { return true; }
};

// Test clock. `advance` moves time forward step by step, firing the due timers of
// the attached loop in order and draining its tasks and microtasks between them.
class FakeClock final : public Clock {
 public:
  // 2025-01-01T00:00:00Z unless told otherwise.
  explicit FakeClock(WallTime start = WallTime{std::chrono::seconds{1735689600}}) : _start(start) {}

  WallTime now() const override {
    return _start + std::chrono::duration_cast<WallTime::duration>(_elapsed);
  }
  Monotonic monotonic() const override { return _elapsed; }
  bool isRealTime() const override { return false; }

  void advance(std::chrono::nanoseconds by);
  // Moves wall time only, as when the user changes the device's clock; timers don't fire.
  void setWallTime(WallTime at) { _start = at - std::chrono::duration_cast<WallTime::duration>(_elapsed); }

 protected:
  void attach(EventLoop* loop) override { _loop = loop; }
  void detach(EventLoop* loop) override {
    if (_loop == loop) _loop = nullptr;
  }

 private:
  friend class EventLoop;
  WallTime _start;
  Monotonic _elapsed{0};
  EventLoop* _loop = nullptr;
};

}  // namespace tk
