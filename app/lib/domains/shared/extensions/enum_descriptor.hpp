#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace quorvel {

// The names of an enumeration's members, in declaration order, next to the
// enumeration's declaration:
//
//   enum class Status { initial, success, error };
//   template <> struct EnumDescriptor<Status> {
//     static constexpr std::string_view typeName = "Status";
//     static constexpr std::array<std::string_view, 3> names{"initial", "success", "error"};
//   };
//
// Members are numbered 0..N-1 in declaration order; codes stored on the wire
// are separate, per enumeration.
template <class E>
struct EnumDescriptor;

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires {
  EnumDescriptor<E>::typeName;
  EnumDescriptor<E>::names;
};

template <DescribedEnum E>
constexpr std::size_t enumCount() {
  return EnumDescriptor<E>::names.size();
}

// Every member, in declaration order.
template <DescribedEnum E>
constexpr std::array<E, enumCount<E>()> enumValues() {
  std::array<E, enumCount<E>()> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<E>(i);
  return values;
}

// The member's name ("inProgress").
template <DescribedEnum E>
constexpr std::string_view enumName(E value) {
  return EnumDescriptor<E>::names[static_cast<std::size_t>(value)];
}

// The debug form: the enumeration's name, a dot and the member's name
// ("CreationStatus.done").
template <DescribedEnum E>
std::string enumToString(E value) {
  std::string text(EnumDescriptor<E>::typeName);
  text += '.';
  text += enumName(value);
  return text;
}

// The member whose name is exactly `name`.
template <DescribedEnum E>
constexpr std::optional<E> enumByName(std::string_view name) {
  for (std::size_t i = 0; i < enumCount<E>(); ++i) {
    if (EnumDescriptor<E>::names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <DescribedEnum E>
std::ostream& operator<<(std::ostream& out, E value) {
  return out << enumToString(value);
}

}  // namespace quorvel
