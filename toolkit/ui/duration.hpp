#pragma once

#include <chrono>

namespace tk {

// Spans of time on the loop's clock (its monotonic reading).
using Duration = std::chrono::nanoseconds;

inline double inSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace tk
