/*
 * Runs posted jobs on one owned thread. post appends under the mutex and wakes the worker, which
 * takes jobs from the front and calls them outside the lock, so a job may itself post. The
 * destructor sets the stop flag, wakes the worker and joins.
 */
#include "frameworks/vorlix_analytics/serial_queue.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vorlix::native {

namespace serial_queue_detail {
class ThreadSerialQueue final : public SerialQueue {
 public:
  ThreadSerialQueue() : _thread([this] { run(); }) {}
  ~ThreadSerialQueue() override {
    {
      std::lock_guard lock(_mutex);
      _stopping = true;
    }
    _cv.notify_one();
    _thread.join();
  }
  void post(Job job) override {
    {
      std::lock_guard lock(_mutex);
      _jobs.push_back(std::move(job));
    }
    _cv.notify_one();
  }

 private:
  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(_mutex);
        _cv.wait(lock, [this] { return _stopping || !_jobs.empty(); });
        // Waking with nothing queued means stopping. Testing the queue rather than the flag lets
        // jobs still waiting run first.
        if (_jobs.empty()) return;
        job = std::move(_jobs.front());
        _jobs.pop_front();
      }
      // A job's failure stays on the queue: file work reports nothing.
      try {
        job();
      } catch (...) {
      }
    }
  }

  std::mutex _mutex;
  std::condition_variable _cv;
  std::deque<Job> _jobs;
  bool _stopping = false;
  // Declared last because run starts in the constructor and needs the members above already built.
  std::thread _thread;
};
}  // namespace serial_queue_detail

std::shared_ptr<SerialQueue> makeThreadSerialQueue() {
  return std::make_shared<serial_queue_detail::ThreadSerialQueue>();
}

}  // namespace vorlix::native
