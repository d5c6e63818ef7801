#pragma once

#include "platform/plugins/connectivity_result.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream.hpp"

namespace platform::plugins {

// The device's network connectivity as the system reports it.
class Connectivity {
 public:
  Connectivity() = default;
  Connectivity(const Connectivity&) = delete;
  Connectivity& operator=(const Connectivity&) = delete;
  virtual ~Connectivity() = default;

  // The kinds of connection the device has now; fails when the system cannot tell.
  virtual tk::Future<ConnectivityResults> checkConnectivity() = 0;
  // A broadcast stream of the reports, each change once: a report equal to the
  // one delivered before it is dropped.
  virtual tk::Stream<ConnectivityResults> onConnectivityChanged() = 0;
};

}  // namespace platform::plugins
