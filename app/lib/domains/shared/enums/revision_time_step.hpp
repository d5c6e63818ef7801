/*
 * Links the steps of the daily study goal to their minutes and their description keys, and finds a
 * step again from a number of minutes. Both tables are indexed by the step's position and must
 * follow the enum's order.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The daily study goal; each step stands for minutes a day.
enum class RevisionTimeStep { step1, step2, step3, step4, step5, step6 };

template <>
struct EnumDescriptor<RevisionTimeStep> {
  static constexpr std::string_view typeName = "RevisionTimeStep";
  static constexpr std::array<std::string_view, 6> names{"step1", "step2", "step3", "step4", "step5", "step6"};
};

// 10, 20, 30, 40, then 60 and 120 (not 50 and 60).
constexpr std::int64_t minutes(RevisionTimeStep step) {
  // Values must stay distinct, because the reverse lookup returns the first step that matches.
  constexpr std::array<std::int64_t, 6> values{10, 20, 30, 40, 60, 120};
  return values[static_cast<std::size_t>(step)];
}

constexpr std::string_view descKey(RevisionTimeStep step) {
  constexpr std::array<std::string_view, 6> keys{"revision_time_step_step1", "revision_time_step_step2",
                                                 "revision_time_step_step3", "revision_time_step_step4",
                                                 "revision_time_step_step5", "revision_time_step_step6"};
  return keys[static_cast<std::size_t>(step)];
}

// Matches exact amounts without rounding to a nearby step: 60 gives step5, while 50 or 0 gives
// nullopt, which the caller has to handle.
constexpr std::optional<RevisionTimeStep> revisionTimeStepFromMinutes(std::int64_t value) {
  for (auto step : enumValues<RevisionTimeStep>()) {
    if (minutes(step) == value) return step;
  }
  return std::nullopt;
}

}  // namespace quorvel
