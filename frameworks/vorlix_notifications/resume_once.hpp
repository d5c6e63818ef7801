#pragma once

#include <mutex>

namespace vorlix::native {

// Guards one forwarded completion handler: only the first claim wins, from
// whichever thread it comes.
class ResumeOnce {
 public:
  bool claim() {
    const std::lock_guard lock(_mutex);
    if (_claimed) return false;
    _claimed = true;
    return true;
  }

 private:
  std::mutex _mutex;
  bool _claimed = false;
};

}  // namespace vorlix::native
