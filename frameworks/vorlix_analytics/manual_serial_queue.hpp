#pragma once

#include <deque>

#include "frameworks/vorlix_analytics/serial_queue.hpp"

namespace vorlix::native {

// A queue a test drains by hand, on its own thread.
class ManualSerialQueue final : public SerialQueue {
 public:
  void post(Job job) override { _jobs.push_back(std::move(job)); }
  [[nodiscard]] std::size_t pending() const { return _jobs.size(); }
  // Runs every job, those posted meanwhile included; returns how many ran.
  std::size_t drain() {
    std::size_t ran = 0;
    while (!_jobs.empty()) {
      auto job = std::move(_jobs.front());
      _jobs.pop_front();
      job();
      ++ran;
    }
    return ran;
  }

 private:
  std::deque<Job> _jobs;
};

}  // namespace vorlix::native
