#pragma once

#include <memory>

#include "platform/plugins/tracking_host.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/ui/app_lifecycle.hpp"

namespace quorvel {

// Puts the system's tracking question: at launch, once the app is in front
// (or after 5 s at most), and while the answer stays "not determined" again at
// the next return to the foreground, three times in all per process. One
// request runs at a time; each answer is reported as the analytics event
// "att_authorization_response". Failures are swallowed. A process-wide
// instance, as the system has it; its tracking host is set at start-up, and
// tests make their own.
class AttUtil : public std::enable_shared_from_this<AttUtil> {
 public:
  struct Services {
    std::shared_ptr<platform::plugins::TrackingHost> tracking;
  };

  static AttUtil& instance();
  static std::shared_ptr<AttUtil> create(Services services);

  AttUtil(const AttUtil&) = delete;
  AttUtil& operator=(const AttUtil&) = delete;
  ~AttUtil();

  void setServices(Services services) { _services = std::move(services); }

  // Attempt 1; callers do not wait for it.
  void requestAtLaunch();
  // Forgets its services and stops waiting for the foreground (the program's
  // shutdown, before the binding goes).
  void reset() {
    _stopRetrying();
    _services = {};
    _inFlight = false;
  }

 private:
  struct Token {};

 public:
  AttUtil(Token, Services services) : _services(std::move(services)) {}

 private:
  tk::Future<void> _request(int attempt);
  tk::Future<void> _waitUntilActive();
  void _retryOnNextResume(int attempt);
  void _stopRetrying();

  Services _services;
  bool _inFlight = false;
  // Waits for the next return to the foreground; stays until replaced or stopped.
  std::unique_ptr<tk::AppLifecycleListener> _resumeListener;
};

}  // namespace quorvel
