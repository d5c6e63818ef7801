/*
 * Converts a tracking status to its name and back, both ways through one table so that the two
 * directions cannot drift apart.
 */
#include "platform/plugins/tracking_authorization_status.hpp"

#include <array>
#include <utility>

namespace platform::plugins {

namespace {

// A new status needs a row here and a larger array size.
constexpr std::array<std::pair<TrackingAuthorizationStatus, std::string_view>, 5> kTrackingStatusNames{{
    {TrackingAuthorizationStatus::notDetermined, "notDetermined"},
    {TrackingAuthorizationStatus::restricted, "restricted"},
    {TrackingAuthorizationStatus::denied, "denied"},
    {TrackingAuthorizationStatus::authorized, "authorized"},
    {TrackingAuthorizationStatus::notSupported, "notSupported"},
}};

}  // namespace

std::string_view toString(TrackingAuthorizationStatus status) {
  for (const auto& [value, name] : kTrackingStatusNames) {
    if (value == status) return name;
  }
  // Reached only by a value with no row in the table.
  return "notSupported";
}

// The match is exact, case included; an unknown name gives an empty optional.
std::optional<TrackingAuthorizationStatus> trackingAuthorizationStatusNamed(std::string_view name) {
  for (const auto& [value, known] : kTrackingStatusNames) {
    if (known == name) return value;
  }
  return std::nullopt;
}

}  // namespace platform::plugins
