#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/lib/domains/shared/managers/relaunch/relaunch_state.hpp"
#include "toolkit/async/timer.hpp"
#include "toolkit/base/date_time.hpp"
#include "toolkit/ui/stateful_widget.hpp"

namespace quorvel {

struct RelaunchClockBuilderOptions {
  // The relaunch state of each shown generation at a point in time.
  std::function<std::vector<RelaunchState>(const tk::DateTime& at)> states;
  // The view at `now`, the time the states were read for.
  std::function<tk::WidgetPtr(tk::BuildContext& context, const tk::DateTime& now)> builder;
};

// Builds its view for the current time and builds it again just after the
// earliest running generation passes its suspect time, when its button may
// change. At most one timer waits, replaced only when that time changes.
class RelaunchClockBuilder final : public tk::StatefulWidget {
 public:
  // After the suspect time, so the rebuild reads the generation as stuck.
  static constexpr std::chrono::milliseconds kMargin{200};

  explicit RelaunchClockBuilder(RelaunchClockBuilderOptions options) : _options(std::move(options)) {}
  const RelaunchClockBuilderOptions& options() const noexcept { return _options; }
  std::shared_ptr<tk::StateBase> createState() const override;

 private:
  RelaunchClockBuilderOptions _options;
};

class RelaunchClockBuilderState final : public tk::State<RelaunchClockBuilder> {
 public:
  // The check time the pending timer was set for; none without a timer.
  [[nodiscard]] const std::optional<tk::DateTime>& scheduledAt() const noexcept { return _scheduledAt; }
  [[nodiscard]] bool hasPendingTimer() const noexcept { return _timer.isActive(); }
  // How many timers were started: tells a kept timer from a replaced one.
  [[nodiscard]] std::uint64_t timersStarted() const noexcept { return _timersStarted; }

 protected:
  tk::WidgetPtr build(tk::BuildContext& context) override;
  void dispose() override { _timer.cancel(); }

 private:
  void schedule(const std::optional<tk::DateTime>& next, const tk::DateTime& now);

  tk::Timer _timer;
  std::optional<tk::DateTime> _scheduledAt;
  std::uint64_t _timersStarted = 0;
};

}  // namespace quorvel
