#pragma once

#include <optional>
#include <string>

namespace platform::signin {

// The app's own Google client identifier and the backend's server client
// identifier (the ID token's audience): build or run settings, read from
// QUORVEL_GOOGLE_CLIENT_ID and QUORVEL_GOOGLE_SERVER_CLIENT_ID.
struct GoogleSignInSettings {
  std::optional<std::string> clientId;
  std::optional<std::string> serverClientId;

  static GoogleSignInSettings fromEnvironment();
};

}  // namespace platform::signin
