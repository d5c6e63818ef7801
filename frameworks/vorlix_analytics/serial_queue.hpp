#pragma once

#include <memory>

#include "toolkit/async/unique_function.hpp"

namespace vorlix::native {

// Jobs run one at a time, in the order posted, away from the main thread.
class SerialQueue {
 public:
  using Job = tk::UniqueFunction<void()>;
  virtual ~SerialQueue() = default;
  virtual void post(Job job) = 0;
};

// One thread of its own; the destructor runs what is queued, then joins.
std::shared_ptr<SerialQueue> makeThreadSerialQueue();

}  // namespace vorlix::native
