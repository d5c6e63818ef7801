/*
 * Builds the reminder catalogue from a translator and a moment, keeping nothing between calls.
 * Each date is worked out from that moment in local time, then the entry gets its id, name and
 * translated texts. A lookup by slug builds the whole list and picks the entry with the matching
 * name, so it translates the other entries' texts too.
 */
#include "app/lib/domains/main/modules/local_notifs/data/local_notifs_list.hpp"

#include <chrono>
#include <stdexcept>
#include <string>

#include "app/lib/domains/shared/extensions/date_time_extensions.hpp"

namespace quorvel {

namespace {

LocalNotif catalogueEntry(LocalNotifSlug slug, const Translator& translate, tk::DateTime date) {
  const std::string name(enumName(slug));
  return LocalNotif{.id = LocalNotifsList::idOf(slug),
                    .slug = name,
                    .title = translate("local_notif_" + name + "_title"),
                    .body = translate("local_notif_" + name + "_body"),
                    .date = date};
}

}  // namespace

std::int32_t LocalNotifsList::idOf(LocalNotifSlug slug) {
  // The ids are not the enum positions: noSheetCreated is at position 1 but has id 3, so a cast
  // cannot replace this switch.
  switch (slug) {
    case LocalNotifSlug::onboardingNotFinished:
      return 1;
    case LocalNotifSlug::noSheetCreated:
      return 3;
    case LocalNotifSlug::dailyRevision:
      return 4;
    case LocalNotifSlug::weeklyRecap:
      return 5;
    case LocalNotifSlug::onlyOneSheet:
      return 6;
    case LocalNotifSlug::streakWillEnd:
      return 7;
    case LocalNotifSlug::noRecentActivity:
      return 9;
  }
  // Reached for a value outside the enumerators, such as one cast from an integer.
  throw std::invalid_argument("unknown LocalNotifSlug");
}

std::vector<LocalNotif> LocalNotifsList::getNotifications(const Translator& translate, const tk::DateTime& now) {
  const auto local = now.toLocal();
  // Keeps the first delivery ahead of now: at 17:59 it is today at 18:00, at exactly 18:00 it is
  // already tomorrow.
  const auto dailyRevision =
      local.hour() >= 18 ? DateTimeExtensions::tomorrowAtHour(local, 18) : DateTimeExtensions::todayAtHour(local, 18);
  return {
      catalogueEntry(LocalNotifSlug::onboardingNotFinished, translate, local.add(std::chrono::hours(2))),
      catalogueEntry(LocalNotifSlug::noSheetCreated, translate, local.add(std::chrono::minutes(30))),
      catalogueEntry(LocalNotifSlug::dailyRevision, translate, dailyRevision),
      catalogueEntry(LocalNotifSlug::weeklyRecap, translate, DateTimeExtensions::nextDayOfWeekAtHour(local, 7, 11)),
      catalogueEntry(LocalNotifSlug::onlyOneSheet, translate, local.add(std::chrono::hours(4))),
      catalogueEntry(LocalNotifSlug::streakWillEnd, translate, DateTimeExtensions::tomorrowAtHour(local, 20)),
      catalogueEntry(LocalNotifSlug::noRecentActivity, translate, local.add(std::chrono::hours(72))),
  };
}

LocalNotif LocalNotifsList::getNotifBySlug(LocalNotifSlug slug, const Translator& translate, const tk::DateTime& now) {
  const auto name = enumName(slug);
  for (auto& notif : getNotifications(translate, now)) {
    // Returned as a copy, since the list lasts no longer than the loop.
    if (notif.slug == name) return notif;
  }
  // A slug added to the enum without a catalogue entry ends here.
  throw std::logic_error("the reminder catalogue has no " + std::string(name));
}

}  // namespace quorvel
