#pragma once

#include <string_view>

namespace widgets {

enum class StreakStatus {
  // Studied today.
  done,
  // Last study yesterday: study today to keep the streak.
  atRisk,
  // The streak is broken.
  lost,
  // No snapshot: the app has not synchronized.
  empty,
};

constexpr std::string_view streakStatusName(StreakStatus status) {
  switch (status) {
    case StreakStatus::done:
      return "done";
    case StreakStatus::atRisk:
      return "atRisk";
    case StreakStatus::lost:
      return "lost";
    case StreakStatus::empty:
      return "empty";
  }
  return "unknown";
}

}  // namespace widgets
