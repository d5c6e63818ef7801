#pragma once

#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// Whether the device is offline, as the connectivity manager settles it, for
// the screens that follow the network.
class ConnectivityStatus {
 public:
  virtual ~ConnectivityStatus() = default;
  [[nodiscard]] virtual bool isOffline() const = 0;
  // Asks the platform again; a failed query changes nothing but still notifies.
  virtual tk::Future<void> probeConnectivity() = 0;
  // Notifies at each change of isOffline and after a failed query.
  virtual tk::ChangeNotifier& changes() = 0;
};

}  // namespace quorvel
