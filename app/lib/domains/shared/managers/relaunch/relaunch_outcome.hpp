#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// Why a relaunch was not sent or was refused.
enum class RelaunchBlockedReason { inProgress, emptySheet, requestFailed };

template <>
struct EnumDescriptor<RelaunchBlockedReason> {
  static constexpr std::string_view typeName = "RelaunchBlockedReason";
  static constexpr std::array<std::string_view, 3> names{"inProgress", "emptySheet", "requestFailed"};
};

// The value sent in analytics ("in_progress").
constexpr std::string_view analyticsValue(RelaunchBlockedReason reason) {
  constexpr std::array<std::string_view, 3> values{"in_progress", "empty_sheet", "request_failed"};
  return values[static_cast<std::size_t>(reason)];
}

// The request went out and the backend took it.
struct RelaunchSent {
  friend bool operator==(const RelaunchSent&, const RelaunchSent&) = default;
};
// Nothing was relaunched; `suspectAt` is when the backend will take a new
// attempt, when it said so.
struct RelaunchBlocked {
  RelaunchBlockedReason reason;
  std::optional<tk::DateTime> suspectAt;
  friend bool operator==(const RelaunchBlocked&, const RelaunchBlocked&) = default;
};
// Nothing to relaunch, or the same relaunch is already running.
struct RelaunchIgnored {
  friend bool operator==(const RelaunchIgnored&, const RelaunchIgnored&) = default;
};

using RelaunchOutcome = std::variant<RelaunchSent, RelaunchBlocked, RelaunchIgnored>;

inline std::string toString(const RelaunchOutcome& outcome) {
  if (std::holds_alternative<RelaunchSent>(outcome)) return "RelaunchSent";
  if (std::holds_alternative<RelaunchIgnored>(outcome)) return "RelaunchIgnored";
  const auto& blocked = std::get<RelaunchBlocked>(outcome);
  return "RelaunchBlocked(" + std::string(enumName(blocked.reason)) +
         ", suspectAt: " + (blocked.suspectAt ? blocked.suspectAt->toIso8601String() : "null") + ")";
}
inline std::ostream& operator<<(std::ostream& out, const RelaunchOutcome& outcome) { return out << toString(outcome); }

}  // namespace quorvel
