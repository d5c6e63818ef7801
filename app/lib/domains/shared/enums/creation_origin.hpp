#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// How a user profile was created, stored as 0 or 1.
enum class CreationOrigin { mobile, web_app };

template <>
struct EnumDescriptor<CreationOrigin> {
  static constexpr std::string_view typeName = "CreationOrigin";
  static constexpr std::array<std::string_view, 2> names{"mobile", "web_app"};
};

constexpr std::int64_t code(CreationOrigin origin) { return origin == CreationOrigin::mobile ? 0 : 1; }

}  // namespace quorvel
