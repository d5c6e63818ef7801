#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The state of a status holder that notifies its listeners.
enum class Status { initial, success, error };

template <>
struct EnumDescriptor<Status> {
  static constexpr std::string_view typeName = "Status";
  static constexpr std::array<std::string_view, 3> names{"initial", "success", "error"};
};

}  // namespace quorvel
