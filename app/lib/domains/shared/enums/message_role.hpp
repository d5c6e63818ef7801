#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// Who wrote a chat message; stored as the member's name.
enum class MessageRole { user, assistant };

template <>
struct EnumDescriptor<MessageRole> {
  static constexpr std::string_view typeName = "MessageRole";
  static constexpr std::array<std::string_view, 2> names{"user", "assistant"};
};

}  // namespace quorvel
