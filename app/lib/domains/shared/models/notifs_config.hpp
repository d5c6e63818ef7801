#pragma once

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// The notification preferences of a profile.
class NotifsConfig {
 public:
  NotifsConfig(bool tips, bool announcements, bool reminders, tk::DateTime remindersAt)
      : _tips(tips), _announcements(announcements), _reminders(reminders), _remindersAt(remindersAt) {}

  // All four keys are required.
  static NotifsConfig fromJson(const Json& json);
  // `reminders_at` in the stored value's own form (not converted to UTC).
  [[nodiscard]] Json toJson() const;

  [[nodiscard]] bool tips() const { return _tips; }
  [[nodiscard]] bool announcements() const { return _announcements; }
  // The daily activity reminders are on.
  [[nodiscard]] bool reminders() const { return _reminders; }
  // The time of day of the reminders.
  [[nodiscard]] const tk::DateTime& remindersAt() const { return _remindersAt; }

 private:
  bool _tips;
  bool _announcements;
  bool _reminders;
  tk::DateTime _remindersAt;
};

}  // namespace quorvel
