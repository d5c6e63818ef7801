#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "toolkit/async/unique_function.hpp"

namespace tk {

// A few threads for blocking work (files, encoding, network waits). Jobs must not
// touch loop-owned state; they hand results back with EventLoop::postFromAnyThread.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Finishes running jobs, drops the queued ones and joins the threads.
  ~WorkerPool();

  void submit(UniqueFunction<void()> job);

 private:
  void work();

  std::mutex _mutex;
  std::condition_variable _cv;
  std::deque<UniqueFunction<void()>> _jobs;
  bool _stopping = false;
  std::vector<std::thread> _threads;
};

}  // namespace tk
