#pragma once

#include <chrono>

namespace vorlix::native {

// The SDK's retry-delay policy: doubling from a first delay up to a ceiling.
struct Backoff {
  std::chrono::milliseconds first{5'000};
  std::chrono::milliseconds ceiling{300'000};

  // Uploads of recorded data: 5 s, 10 s, 20 s, ... at most 5 min.
  static constexpr Backoff ingest() { return {}; }

  // Attempt 0 is the first retry. Never negative, never past the ceiling.
  [[nodiscard]] constexpr std::chrono::milliseconds delay(int attempt) const {
    auto d = first;
    for (int i = 0; i < attempt && d < ceiling; ++i) d *= 2;
    return d < ceiling ? (d.count() < 0 ? std::chrono::milliseconds{0} : d) : ceiling;
  }
};

}  // namespace vorlix::native
