/*
 * Keeps the home screen widget in step with the user's profile and sheet count. Each accepted
 * change rebuilds a JSON snapshot and queues its text; one coroutine at a time sends queued texts
 * to the host. Only the newest waiting text is kept, and a text equal to the last one delivered is
 * skipped. A missing profile is sent as a clear.
 */
#include "app/lib/domains/shared/services/home_widget_service.hpp"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

#include "app/lib/domains/shared/utils/clock_util.hpp"
#include "toolkit/base/calendar_day.hpp"
#include "toolkit/base/logger.hpp"

namespace quorvel {

namespace {

// "yyyy-MM-dd", the year padded to four digits.
std::string snapshotDayText(const tk::CalendarDay& day) {
  return fmt::format("{:04}-{:02}-{:02}", day.year(), day.month(), day.day());
}

}  // namespace

// Held by shared pointer so that a send in progress keeps it alive after the service object is
// gone.
struct HomeWidgetService::State {
  std::shared_ptr<platform::plugins::HomeWidget> homeWidget;
  std::optional<UserProfile> profile;
  std::string languageCode = "fr";
  std::int64_t sheetCount = 0;
  // What the host took last: a snapshot text, or "" for a clear; nothing yet at launch.
  std::optional<std::string> lastSentText;
  // The latest text waiting for the push on its way.
  std::optional<std::string> queuedText;
  // True from the start of a sender until its queue is empty, which keeps two sends from
  // overlapping.
  bool pushing = false;
};

HomeWidgetService& HomeWidgetService::instance() {
  static HomeWidgetService service;
  return service;
}

HomeWidgetService::HomeWidgetService(std::shared_ptr<platform::plugins::HomeWidget> homeWidget)
    : _state(std::make_shared<State>()) {
  _state->homeWidget = std::move(homeWidget);
}

// Sends nothing by itself. The sender reads the pointer anew for each text, so the next one sent
// uses the new host.
void HomeWidgetService::setHomeWidget(std::shared_ptr<platform::plugins::HomeWidget> homeWidget) {
  _state->homeWidget = std::move(homeWidget);
}

void HomeWidgetService::updateProfile(std::optional<UserProfile> profile, std::string languageCode) {
  _state->profile = std::move(profile);
  _state->languageCode = std::move(languageCode);
  _push();
}

void HomeWidgetService::updateSheetCount(std::int64_t count) {
  if (count == _state->sheetCount) return;
  _state->sheetCount = count;
  _push();
}

Json HomeWidgetService::buildSnapshot(const UserProfile& profile, std::string_view languageCode,
                                      std::int64_t sheetCount, std::optional<tk::DateTime> at) {
  const auto now = at ? *at : ClockUtil::nowLocal();
  const auto weekStart = tk::CalendarDay::ofLocal(now).startOfWeek();

  // Slot i comes from entry i of the learning days and is set only if that entry's date isn't
  // before this week. With a week start of 2025-01-06, a date of 2025-01-05 gives false and
  // 2025-01-07 gives true.
  std::vector<bool> activeDays(7, false);
  if (const auto& learningDays = profile.learningDays()) {
    const auto& days = learningDays->days();
    // Both bounds are needed: a shorter list leaves the remaining slots false, and entries past
    // the seventh are ignored.
    for (std::size_t i = 0; i < activeDays.size() && i < days.size(); ++i) {
      const auto& date = days[i].learningDate();
      activeDays[i] = date && tk::CalendarDay::ofLocal(*date) >= weekStart;
    }
  }

  std::vector<std::int64_t> minutes;
  if (const auto& record = profile.timeSpentByDay()) minutes = record->rolledOverIfNeeded(now).minutes();
  // The snapshot carries seven values in any case: [30, 10] becomes [30, 10, 0, 0, 0, 0, 0], and
  // no record gives seven zeros.
  minutes.resize(7, 0);

  Json snapshot = Json::object();
  snapshot["lang"] = languageCode;
  snapshot["firstName"] = profile.firstName();
  snapshot["streak"] = profile.followingLearningDays();
  snapshot["lastActiveDay"] =
      profile.lastOpenedAt() ? snapshotDayText(tk::CalendarDay::ofLocal(*profile.lastOpenedAt())) : std::string{};
  snapshot["weekStart"] = snapshotDayText(weekStart);
  snapshot["activeDays"] = activeDays;
  snapshot["minutes"] = minutes;
  snapshot["sheetCount"] = sheetCount;
  return snapshot;
}

void HomeWidgetService::_push() {
  // The `replace` handler substitutes invalid UTF-8 where the default would throw. If building
  // still fails, the assignment hasn't happened, so a text already queued stays in place.
  try {
    // "" asks for a clear: a snapshot's text is never empty.
    _state->queuedText = _state->profile ? buildSnapshot(*_state->profile, _state->languageCode, _state->sheetCount)
                                               .dump(-1, ' ', false, Json::error_handler_t::replace)
                                         : std::string{};
  } catch (const std::exception& e) {
    tk::Log::console("[HomeWidget] push failed: {}", e.what());
    return;
  }
  // The running sender picks up the queued text on its next round. If A is being sent while B and
  // then C arrive, C replaces B and only C follows.
  if (_state->pushing) return;
  _state->pushing = true;
  _sendQueued(_state).ignore();
}

tk::Future<void> HomeWidgetService::_sendQueued(std::shared_ptr<State> state) {
  while (state->queuedText) {
    auto text = std::move(*state->queuedText);
    // The queue is emptied before the await, so a text that arrives during the send isn't erased
    // and gets its own round.
    state->queuedText.reset();
    if (text == state->lastSentText) continue;
    try {
      // A local copy keeps this host alive through the await, even if `setHomeWidget` replaces it
      // meanwhile.
      const auto homeWidget = state->homeWidget;
      if (!homeWidget) throw std::runtime_error("no host connection");
      if (text.empty()) {
        co_await homeWidget->clear();
      } else {
        co_await homeWidget->update(text);
      }
      // Recorded only after the host call succeeds. A failed text isn't retried here, but the same
      // text passes the equality test at the next push.
      state->lastSentText = std::move(text);
    } catch (const std::exception& e) {
      tk::Log::console("[HomeWidget] push failed: {}", e.what());
    } catch (...) {
      tk::Log::console("[HomeWidget] push failed: unknown error");
    }
  }
  // There is no suspension between the loop's last test and this line, so on a single thread no
  // push can queue a text that is left without a sender.
  state->pushing = false;
}

}  // namespace quorvel
