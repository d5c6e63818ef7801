#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The kinds of daily advice the coach gives.
enum class CoachAdviceType { tips, stressManagement, organization, memo, focus, mentalHealth };

template <>
struct EnumDescriptor<CoachAdviceType> {
  static constexpr std::string_view typeName = "CoachAdviceType";
  static constexpr std::array<std::string_view, 6> names{"tips",  "stressManagement", "organization", "memo",
                                                         "focus", "mentalHealth"};
};

namespace detail {
struct CoachAdviceTypeRow {
  std::string_view identifier;
  std::string_view keyPart;
  int count;
};
inline constexpr std::array<CoachAdviceTypeRow, 6> kCoachAdviceTypes{{
    {"tips", "tips", 20},
    {"stress-management", "stress_management", 30},
    {"organization", "organization", 20},
    {"memo", "memo", 20},
    {"focus", "focus", 20},
    {"mental-health", "mental_health", 20},
}};
}  // namespace detail

// The text kept in a profile's `advices` list.
constexpr std::string_view storedIdentifier(CoachAdviceType type) {
  return detail::kCoachAdviceTypes[static_cast<std::size_t>(type)].identifier;
}

// Exact: "stress-management" is a kind, "stressManagement" is not.
constexpr std::optional<CoachAdviceType> coachAdviceTypeFromIdentifier(std::string_view identifier) {
  for (auto type : enumValues<CoachAdviceType>()) {
    if (storedIdentifier(type) == identifier) return type;
  }
  return std::nullopt;
}

// The translation keys of the kind's advice texts, in order
// (coach_advice_type_<kind>_advice_1 ...).
inline std::vector<std::string> adviceKeys(CoachAdviceType type) {
  const auto& row = detail::kCoachAdviceTypes[static_cast<std::size_t>(type)];
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(row.count));
  for (int i = 1; i <= row.count; ++i) {
    keys.push_back("coach_advice_type_" + std::string(row.keyPart) + "_advice_" + std::to_string(i));
  }
  return keys;
}

}  // namespace quorvel
