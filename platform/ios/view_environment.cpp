/*
 * Reads a dotted version of two or three numbers, consuming the text from the front; an omitted
 * patch stays 0.
 */
#include "platform/ios/view_environment.hpp"

#include <array>
#include <charconv>

namespace ios {

std::optional<OperatingSystemVersion> OperatingSystemVersion::parse(std::string_view text) {
  std::array<int, 3> parts{0, 0, 0};
  std::size_t count = 0;
  while (count < parts.size()) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), parts[count]);
    // from_chars accepts a minus sign, so negative parts are refused separately.
    if (ec != std::errc{} || parts[count] < 0 || ptr == text.data()) return std::nullopt;
    ++count;
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    if (text.empty()) break;
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
  if (!text.empty() || count < 2) return std::nullopt;
  return OperatingSystemVersion{parts[0], parts[1], parts[2]};
}

}  // namespace ios
