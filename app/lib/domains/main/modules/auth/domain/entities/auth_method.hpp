/*
 * Pairs the sign-in methods with their text names in enumerator order, so `apple`, value 0,
 * matches `names[0]`.
 */
#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

enum class AuthMethod { apple, google, emailPassword };

template <>
struct EnumDescriptor<AuthMethod> {
  static constexpr std::string_view typeName = "AuthMethod";
  static constexpr std::array<std::string_view, 3> names{"apple", "google", "emailPassword"};
};

}  // namespace quorvel
