#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The creation status of one generated part of a sheet (and of a quiz).
// Stored as a code that is not the declaration index: failed is 0.
enum class CreationStatus { notStarted, inProgress, done, failed };

template <>
struct EnumDescriptor<CreationStatus> {
  static constexpr std::string_view typeName = "CreationStatus";
  static constexpr std::array<std::string_view, 4> names{"notStarted", "inProgress", "done", "failed"};
};

constexpr std::int64_t code(CreationStatus status) {
  constexpr std::array<std::int64_t, 4> codes{1, 2, 3, 0};
  return codes[static_cast<std::size_t>(status)];
}

// Walks the members in declaration order; nullopt for an unknown code.
constexpr std::optional<CreationStatus> creationStatusFromCode(std::int64_t value) {
  for (auto status : enumValues<CreationStatus>()) {
    if (code(status) == value) return status;
  }
  return std::nullopt;
}

// The status badge, 24 by 24, drawn by the design system: a filled circle
// with a white 16 by 16 glyph centred, or (not started, in progress) an
// indeterminate spinner of stroke 3 in layoutSurfaceInvert, inset by 4.
struct CreationStatusIcon {
  bool isSpinner = false;
  std::uint32_t circleColor = 0;  // ARGB, opaque
  std::string_view glyphAsset;    // an icon of the shared icon folder
  friend constexpr bool operator==(const CreationStatusIcon&, const CreationStatusIcon&) = default;
};

constexpr CreationStatusIcon icon(CreationStatus status) {
  switch (status) {
    case CreationStatus::done:
      return {.circleColor = 0xFF7BE894, .glyphAsset = "lib/domains/shared/assets/images/icons/check.svg"};
    case CreationStatus::failed:
      return {.circleColor = 0xFFEC4726, .glyphAsset = "lib/domains/shared/assets/images/icons/close.svg"};
    case CreationStatus::notStarted:
    case CreationStatus::inProgress:
      break;
  }
  return {.isSpinner = true};
}

}  // namespace quorvel
