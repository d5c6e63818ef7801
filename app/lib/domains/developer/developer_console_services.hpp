#pragma once

#include <memory>

#include "app/lib/domains/main/modules/local_notifs/local_notifs_manager.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/base/preferences_store.hpp"
#include "toolkit/channels/clipboard.hpp"

namespace quorvel {

// What the developer console works on. A null member takes the process-wide
// one where there is such a thing, and otherwise leaves its feature inert.
struct DeveloperConsoleServices {
  // The app's (SharedPreferencesUtil) when null.
  std::shared_ptr<tk::PreferencesStore> preferences;
  // The backend client whose session the console shows and expires.
  std::shared_ptr<platform::supabase::SupabaseClient> client;
  // LocalNotifsManager::instance() when null.
  std::shared_ptr<LocalNotifsManager> notifications;
  // Copying does nothing without it.
  std::shared_ptr<tk::Clipboard> clipboard;
};

}  // namespace quorvel
