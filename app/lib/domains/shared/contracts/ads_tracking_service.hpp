#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"

namespace quorvel {

// The ads-attribution service: the device's advertising identifiers, each
// the first non-empty one that the ads-network SDKs offer, or none.
class AdsTrackingService {
 public:
  virtual ~AdsTrackingService() = default;

  virtual tk::Future<std::optional<std::string>> getIdfa() = 0;
  virtual tk::Future<std::optional<std::string>> getIdfv() = 0;
  virtual tk::Future<std::optional<std::string>> getAdid() = 0;
};

}  // namespace quorvel
