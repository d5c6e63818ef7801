/*
 * Reads the time in UTC from one place, and derives local time from it, so both follow the same
 * clock.
 */
#include "app/lib/domains/shared/utils/clock_util.hpp"

#include "toolkit/async/event_loop.hpp"

namespace quorvel {

tk::DateTime ClockUtil::nowLocal() { return nowUtc().toLocal(); }

tk::DateTime ClockUtil::nowUtc() {
  if (auto* loop = tk::EventLoop::currentOrNull()) return loop->clock().nowUtc();
  return tk::SystemClock{}.nowUtc();
}

}  // namespace quorvel
