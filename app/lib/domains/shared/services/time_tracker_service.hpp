#pragma once

#include <memory>
#include <optional>

#include "toolkit/async/timer.hpp"
#include "toolkit/ui/app_lifecycle.hpp"
#include "toolkit/ui/widgets_binding.hpp"

namespace quorvel {

class UserManager;

// Counts foreground time as study time: every full 60 s of uninterrupted
// foreground adds one minute to today through the user manager. Leaving the
// foreground (inactive, paused, detached) loses the seconds counted since the
// last minute; a resume starts a new 60 s. The tab shell creates one, calls
// initialize() when it opens and disposeService() when it closes.
class TimeTrackerService final : public tk::WidgetsBindingObserver {
 public:
  static constexpr auto kTickPeriod = std::chrono::seconds(60);

  explicit TimeTrackerService(std::shared_ptr<UserManager> userManager,
                              tk::WidgetsBinding& binding = tk::WidgetsBinding::instance());
  ~TimeTrackerService() override;
  TimeTrackerService(const TimeTrackerService&) = delete;
  TimeTrackerService& operator=(const TimeTrackerService&) = delete;

  void initialize();
  void disposeService();
  void didChangeAppLifecycleState(tk::AppLifecycleState state) override;

  [[nodiscard]] bool isTicking() const { return _timer && _timer->isActive(); }

 private:
  void _start();
  void _stop();
  void _onTick();

  std::shared_ptr<UserManager> _userManager;
  tk::WidgetsBinding& _binding;
  std::optional<tk::Timer> _timer;
  bool _observing = false;
};

}  // namespace quorvel
