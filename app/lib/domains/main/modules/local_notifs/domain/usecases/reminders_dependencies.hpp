#pragma once

#include <memory>

#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"
#include "app/lib/domains/shared/contracts/translator.hpp"

namespace quorvel {

// What the reminder use cases need: the manager (the process's when not
// given) and the interface language's texts, read when a use case runs.
struct RemindersDependencies {
  std::shared_ptr<LocalNotifsManager> manager;
  Translator translate = keyAsText;
};

}  // namespace quorvel
