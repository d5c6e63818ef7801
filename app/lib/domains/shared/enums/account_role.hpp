#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Stored as its name.
enum class AccountRole { student, parent };

template <>
struct EnumDescriptor<AccountRole> {
  static constexpr std::string_view typeName = "AccountRole";
  static constexpr std::array<std::string_view, 2> names{"student", "parent"};
};

// parent for exactly "parent"; student for anything else, null included.
inline AccountRole accountRoleFromJson(const Json& value) {
  return value.is_string() && value.get_ref<const std::string&>() == "parent" ? AccountRole::parent
                                                                              : AccountRole::student;
}

}  // namespace quorvel
