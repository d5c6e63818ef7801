/*
 * Lists the reminder kinds with their text names, which the catalogue stores in each reminder and
 * builds translation keys from.
 */
#pragma once

#include <array>
#include <string_view>

#include "app/lib/domains/shared/extensions/enum_descriptor.hpp"

namespace quorvel {

// The kinds of reminder the app schedules on the device.
enum class LocalNotifSlug {
  onboardingNotFinished,
  noSheetCreated,
  dailyRevision,
  weeklyRecap,
  onlyOneSheet,
  streakWillEnd,
  noRecentActivity,
};

// Renaming an entry also changes its translation keys, such as "local_notif_weeklyRecap_title".
template <>
struct EnumDescriptor<LocalNotifSlug> {
  static constexpr std::string_view typeName = "LocalNotifSlug";
  static constexpr std::array<std::string_view, 7> names{
      "onboardingNotFinished", "noSheetCreated", "dailyRevision",    "weeklyRecap",
      "onlyOneSheet",          "streakWillEnd",  "noRecentActivity",
  };
};

}  // namespace quorvel
