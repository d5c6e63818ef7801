#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The A/B tests. A value's name is its preference key and its name in the
// remote configuration's `ab_tests` list.
enum class ABTests { isShortOnboarding };

template <>
struct EnumDescriptor<ABTests> {
  static constexpr std::string_view typeName = "ABTests";
  static constexpr std::array<std::string_view, 1> names{"isShortOnboarding"};
};

}  // namespace quorvel
