#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// How well a sheet or a quiz is learnt; the thresholds belong to the models.
enum class ProgressionState { empty, notAcquired, inProgress, acquired };

template <>
struct EnumDescriptor<ProgressionState> {
  static constexpr std::string_view typeName = "ProgressionState";
  static constexpr std::array<std::string_view, 4> names{"empty", "notAcquired", "inProgress", "acquired"};
};

}  // namespace quorvel
