#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "app/lib/domains/shared/managers/relaunch/tracked_generation.hpp"

namespace quorvel {

// Which relaunch button a generation shows: "retry" after a failure,
// "relaunch" when it stalled.
enum class RelaunchButtonKind { failed, stuck };

template <>
struct EnumDescriptor<RelaunchButtonKind> {
  static constexpr std::string_view typeName = "RelaunchButtonKind";
  static constexpr std::array<std::string_view, 2> names{"failed", "stuck"};
};

// The translation key of the button's label.
constexpr std::string_view labelKey(RelaunchButtonKind kind) {
  return kind == RelaunchButtonKind::failed ? "generation_relaunch_retry" : "generation_relaunch_relaunch";
}
// The value sent in analytics.
constexpr std::string_view analyticsValue(RelaunchButtonKind kind) {
  return kind == RelaunchButtonKind::failed ? "failed" : "stuck";
}

// The button to show for `generation` now, or none (done, running, not
// started, or not worth relaunching).
std::optional<RelaunchButtonKind> relaunchButtonKindOf(const TrackedGeneration& generation, const tk::DateTime& now,
                                                       const std::optional<std::string>& relaunchStartedAt);

}  // namespace quorvel
