/*
 * Reads version text into three numbers, then either packs them into one number or compares them
 * part by part. No text is rejected: versionPartValue turns each part into a number from 0 to
 * kLargestPart.
 */
#include "app/lib/domains/shared/utils/version_util.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace quorvel {

namespace {

// Far beyond any real version part, and small enough that the extended
// number cannot overflow.
constexpr std::int64_t kLargestPart = 1'000'000'000'000;

std::string_view trimmedVersionPart(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::int64_t versionPartValue(std::string_view part) {
  part = trimmedVersionPart(part);
  if (part.starts_with('+')) part.remove_prefix(1);
  // After one optional "+" only digits are accepted, so "-3" and "1-beta" both read as 0.
  if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  // When the digits overflow, from_chars leaves value at 0, so the error has to be tested as well;
  // otherwise a 30-digit part would read as 0.
  if (error == std::errc::result_out_of_range || value > static_cast<std::uint64_t>(kLargestPart)) return kLargestPart;
  return static_cast<std::int64_t>(value);
}

}  // namespace

std::array<std::int64_t, 3> VersionUtil::versionParts(std::string_view version) {
  std::array<std::int64_t, 3> parts{0, 0, 0};
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const auto dot = version.find('.');
    parts[index] = versionPartValue(version.substr(0, dot));
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return parts;
}

std::int64_t VersionUtil::getExtendedVersionNumber(std::string_view version) {
  // Even with all three parts at kLargestPart the sum is about 1.01 × 10^17, well inside
  // std::int64_t.
  const auto [major, minor, patch] = versionParts(version);
  return major * 100000 + minor * 1000 + patch;
}

bool VersionUtil::isVersionLower(std::string_view version, std::string_view other) {
  return versionParts(version) < versionParts(other);
}

}  // namespace quorvel
