#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/uikit/un_user_notification_center_delegate.hpp"

namespace vorlix::native {

// The notification-centre delegate that was there before ours (held weakly)
// and the notifications being forwarded to it, under one lock. Nothing is
// called while the lock is held. Thread-safe.
class DelegateChain {
 public:
  using Delegate = ios::UNUserNotificationCenterDelegate;

  [[nodiscard]] std::shared_ptr<Delegate> previous() const;
  void setPrevious(const std::shared_ptr<Delegate>& previous);
  void clearPrevious();

  // The previous delegate to forward `identifier` to, now marked in flight;
  // none when there is none or the identifier is already being forwarded (a
  // delegate calling back into us for the same notification).
  std::shared_ptr<Delegate> beginForwarding(const std::string& identifier);
  void endForwarding(const std::string& identifier);

 private:
  mutable std::mutex _mutex;
  std::weak_ptr<Delegate> _previous;
  std::set<std::string> _inFlight;
};

}  // namespace vorlix::native
