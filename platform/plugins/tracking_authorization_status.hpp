#pragma once

#include <optional>
#include <string_view>

namespace platform::plugins {

// The user's answer to the system's tracking question, as the device keeps it.
// `notSupported`: the device has no such question (tracking is never allowed).
enum class TrackingAuthorizationStatus { notDetermined, restricted, denied, authorized, notSupported };

// "notDetermined", "restricted", "denied", "authorized", "notSupported".
std::string_view toString(TrackingAuthorizationStatus status);
std::optional<TrackingAuthorizationStatus> trackingAuthorizationStatusNamed(std::string_view name);

}  // namespace platform::plugins
