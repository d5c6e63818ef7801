#pragma once

#include <cstdint>
#include <vector>

#include "app/lib/domains/main/modules/local_notifs/data/local_notif.hpp"
#include "app/lib/domains/main/modules/local_notifs/data/local_notif_slug.hpp"
#include "app/lib/domains/shared/contracts/translator.hpp"
#include "toolkit/base/date_time.hpp"

namespace quorvel {

// The catalogue of reminders. Each call builds it anew: texts in the language
// `translate` gives at that moment ("local_notif_<slug>_title" / "_body"),
// dates from `now` in local time.
//
// | id | slug                  | date                                        |
// |----|-----------------------|---------------------------------------------|
// | 1  | onboardingNotFinished | now + 2 h                                   |
// | 3  | noSheetCreated        | now + 30 min                                |
// | 4  | dailyRevision         | today 18:00, tomorrow 18:00 from 18:00 on   |
// | 5  | weeklyRecap           | next Sunday (after today) 11:00             |
// | 6  | onlyOneSheet          | now + 4 h                                   |
// | 7  | streakWillEnd         | tomorrow 20:00                              |
// | 9  | noRecentActivity      | now + 3 days (72 h)                         |
class LocalNotifsList {
 public:
  LocalNotifsList() = delete;

  static std::vector<LocalNotif> getNotifications(const Translator& translate, const tk::DateTime& now);
  static LocalNotif getNotifBySlug(LocalNotifSlug slug, const Translator& translate, const tk::DateTime& now);
  // The device id of the slug's reminder, without building the catalogue.
  static std::int32_t idOf(LocalNotifSlug slug);
};

}  // namespace quorvel
