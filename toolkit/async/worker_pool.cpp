/*
 * Runs submitted jobs in order of arrival on a fixed set of threads, which share a queue and a
 * stop flag under one mutex.
 */
#include "toolkit/async/worker_pool.hpp"

namespace tk {

WorkerPool::WorkerPool(std::size_t threads) {
  _threads.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) _threads.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  std::deque<UniqueFunction<void()>> dropped;
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
    // Emptied under the lock, so no worker can start a queued job once stopping is set.
    dropped.swap(_jobs);
  }
  _cv.notify_all();
  for (auto& t : _threads) t.join();
  // `dropped` dies here, on the owner's thread, with whatever its jobs captured.
}

void WorkerPool::submit(UniqueFunction<void()> job) {
  {
    std::lock_guard lock(_mutex);
    _jobs.push_back(std::move(job));
  }
  _cv.notify_one();
}

void WorkerPool::work() {
  for (;;) {
    UniqueFunction<void()> job;
    {
      std::unique_lock lock(_mutex);
      _cv.wait(lock, [this] { return _stopping || !_jobs.empty(); });
      if (_stopping) return;
      job = std::move(_jobs.front());
      _jobs.pop_front();
    }
    // Runs unlocked, so other workers can take jobs meanwhile.
    job();
  }
}

}  // namespace tk
