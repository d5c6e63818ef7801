#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "app/lib/domains/shared/models/user_profile.hpp"
#include "platform/plugins/home_widget.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// Keeps the home-screen widgets up to date: a small JSON snapshot of the
// signed-in user's study (the StudySnapshot the widgets extension reads) goes
// to the host's home-widget store whenever its text differs from the last one
// the host took, and nobody signed in clears the store.
//
// A text counts as sent only once the host has taken it, so a failed push is
// sent again at the next change even when the text is the same. Pushes go one
// at a time; changes made while one is on its way are sent after it, the
// latest only. Failures are printed ("[HomeWidget] push failed: ") and
// swallowed.
//
// A process-wide instance, as the system has it, whose host connection is set
// at start-up; tests build their own.
class HomeWidgetService {
 public:
  static HomeWidgetService& instance();

  // Without a host connection every push fails (and is printed) until one is set.
  explicit HomeWidgetService(std::shared_ptr<platform::plugins::HomeWidget> homeWidget = nullptr);
  HomeWidgetService(const HomeWidgetService&) = delete;
  HomeWidgetService& operator=(const HomeWidgetService&) = delete;

  void setHomeWidget(std::shared_ptr<platform::plugins::HomeWidget> homeWidget);

  // Stores both and starts a push (not awaited).
  void updateProfile(std::optional<UserProfile> profile, std::string languageCode);
  // When the count changed, stores it and starts a push (not awaited).
  void updateSheetCount(std::int64_t count);

  // The snapshot at `at` (now on the loop's clock by default), keys in their
  // order: lang, firstName, streak, lastActiveDay, weekStart, activeDays,
  // minutes, sheetCount. Days are local calendar days, as the extension reads
  // them: lastActiveDay is the day of the last opening, a learning date counts
  // on its own local day.
  static Json buildSnapshot(const UserProfile& profile, std::string_view languageCode, std::int64_t sheetCount,
                            std::optional<tk::DateTime> at = std::nullopt);

 private:
  struct State;

  void _push();
  // Holds the state, not the service: a push may end after its service.
  static tk::Future<void> _sendQueued(std::shared_ptr<State> state);

  std::shared_ptr<State> _state;
};

}  // namespace quorvel
