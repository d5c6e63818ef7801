#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "app/lib/domains/shared/contracts/connectivity_status.hpp"
#include "platform/plugins/connectivity.hpp"
#include "toolkit/async/change_notifier.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/async/stream_subscription.hpp"
#include "toolkit/async/timer.hpp"

namespace quorvel {

// Whether the device is offline, for the whole app. A loss of network counts
// only once it has lasted kOfflineDelay and a second query confirms it, so the
// short gap of a network switch never shows the offline banner nor triggers
// refreshes; a connection back counts at once. A failing query leaves the
// state as it was and only notifies, so listeners may read it again.
// Lives on the loop it was made on.
class ConnectivityManager final : public tk::ChangeNotifier,
                                  public ConnectivityStatus,
                                  public std::enable_shared_from_this<ConnectivityManager> {
 public:
  static constexpr std::chrono::milliseconds kOfflineDelay{1400};

  // Follows the device's changes from now on, and asks for the current
  // connectivity once.
  static std::shared_ptr<ConnectivityManager> create(std::shared_ptr<platform::plugins::Connectivity> connectivity);
  ~ConnectivityManager() override;

  [[nodiscard]] bool isOffline() const noexcept override { return _isOffline; }

  // Asks the device for its connectivity and takes the answer as a change.
  // Never fails.
  tk::Future<void> probeConnectivity() override;

  tk::ChangeNotifier& changes() override { return *this; }

  // Cancels the pending offline timer and the subscription.
  void dispose() override;

 private:
  struct Token {};

 public:
  ConnectivityManager(Token, std::shared_ptr<platform::plugins::Connectivity> connectivity);

 private:
  void _onResults(const platform::plugins::ConnectivityResults& results);
  void _applyOfflineIfStillDisconnected();
  tk::Future<void> _confirmOffline();

  std::shared_ptr<platform::plugins::Connectivity> _connectivity;
  tk::StreamSubscription<platform::plugins::ConnectivityResults> _subscription;
  tk::Timer _offlineTimer;
  bool _isOffline = false;
  // Counts the reports with a connection: a confirmation asked before one of
  // them is out of date when it comes back.
  std::uint64_t _onlineReports = 0;
};

}  // namespace quorvel
