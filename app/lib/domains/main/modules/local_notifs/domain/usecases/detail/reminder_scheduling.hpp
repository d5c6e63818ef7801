#pragma once

#include <memory>
#include <utility>

#include "app/lib/domains/main/modules/local_notifs/data/local_notifs_list.hpp"
#include "app/lib/domains/main/modules/local_notifs/domain/usecases/reminders_dependencies.hpp"
#include "toolkit/async/event_loop.hpp"
#include "toolkit/async/spawn.hpp"

namespace quorvel::reminders_detail {

inline std::shared_ptr<LocalNotifsManager> managerOrInstance(std::shared_ptr<LocalNotifsManager> manager) {
  return manager ? std::move(manager) : LocalNotifsManager::instance();
}

inline Translator translatorOrKeys(Translator translate) {
  return translate ? std::move(translate) : Translator(keyAsText);
}

// The catalogue entry as of now on the loop's clock, in the language in force now.
inline LocalNotif reminderNow(LocalNotifSlug slug, const Translator& translate) {
  return LocalNotifsList::getNotifBySlug(slug, translate, tk::EventLoop::current().clock().nowLocal());
}

// Once, not awaited.
inline void scheduleOnce(LocalNotifsManager& manager, const LocalNotif& notif, const tk::DateTime& date) {
  tk::spawn(manager.scheduleNotification(date, notif));
}

}  // namespace quorvel::reminders_detail
