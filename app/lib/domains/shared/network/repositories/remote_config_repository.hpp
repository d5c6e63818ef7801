#pragma once

#include <memory>

#include "app/lib/domains/shared/contracts/json_serializable.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"

namespace quorvel {

// The iOS row of `remote_configs`, raw: the caller reads it (RemoteConfig)
// and keeps it for offline launches.
class RemoteConfigRepository {
 public:
  explicit RemoteConfigRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}

  // Every column of the one row whose `os` is "ios". Errors reach the caller,
  // no row or several rows among them.
  tk::Future<Json> fetchRemoteConfigJson() const;

 private:
  std::shared_ptr<platform::supabase::SupabaseClient> _client;
};

}  // namespace quorvel
