#pragma once

#include <optional>
#include <string>

#include "platform/plugins/tracking_authorization_status.hpp"
#include "toolkit/async/future.hpp"

namespace platform::plugins {

// The device's tracking permission and identifiers.
class TrackingHost {
 public:
  TrackingHost() = default;
  TrackingHost(const TrackingHost&) = delete;
  TrackingHost& operator=(const TrackingHost&) = delete;
  virtual ~TrackingHost() = default;

  // The status as it stands; never asks the user.
  virtual tk::Future<TrackingAuthorizationStatus> trackingAuthorizationStatus() = 0;
  // Asks the user when the question is still open and the app is active, and
  // answers the status then; a decided status is answered without asking, and
  // an app that is not active gets `notDetermined`.
  virtual tk::Future<TrackingAuthorizationStatus> requestTrackingAuthorization() = 0;
  // The advertising identifier in UUID form: all zeros unless authorized.
  virtual tk::Future<std::string> advertisingIdentifier() = 0;
  // The identifier shared by the apps of one vendor on this device, if any.
  virtual tk::Future<std::optional<std::string>> identifierForVendor() = 0;
};

}  // namespace platform::plugins
