#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

namespace vorlix::native {

// The replay runtimes `setReplayRuntime` accepts, in order.
const std::array<std::string_view, 3>& acceptedReplayRuntimes();
// `recordError` after it took the stack: drops the first (its own) entry.
void recordErrorWithStack(std::exception_ptr error, std::vector<std::uintptr_t> returnAddresses);
// Back to a fresh process's framework state.
void resetAnalyticsForTesting();

}  // namespace vorlix::native
