#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace vorlix {

// The app-side facade of the engagement SDK's core, reached over the method
// channel "vorlix_core". Only the calls the app uses so far are here.
class VorlixCore {
 public:
  static constexpr const char* kChannelName = "vorlix_core";

  virtual ~VorlixCore() = default;

  // Method "track" with the arguments "name" and, when given, "props".
  // Completes when sent; every error is swallowed, so it never fails.
  virtual tk::Future<void> track(std::string name, std::optional<nlohmann::ordered_json> props) = 0;
};

}  // namespace vorlix
