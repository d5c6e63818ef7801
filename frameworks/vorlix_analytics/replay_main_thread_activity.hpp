#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorlix::native {

// How often the main run loop wakes up: more than 5 wake-ups within 0.25 s
// means the main thread is busy. Times are media-clock seconds. Main thread.
class ReplayMainThreadActivity : public std::enable_shared_from_this<ReplayMainThreadActivity> {
 public:
  static constexpr std::size_t kTrimAt = 64;  // entries before an append
  static constexpr std::size_t kKeep = 32;

  ~ReplayMainThreadActivity();

  void startObserving();
  void stopObserving();
  void recordWakeup(double time);
  [[nodiscard]] bool isMainThreadBusy(double now) const;
  [[nodiscard]] bool isObserving() const { return _observer.has_value(); }
  [[nodiscard]] const std::vector<double>& wakeups() const { return _wakeups; }

 private:
  std::vector<double> _wakeups;
  std::optional<std::uint64_t> _observer;
};

}  // namespace vorlix::native
