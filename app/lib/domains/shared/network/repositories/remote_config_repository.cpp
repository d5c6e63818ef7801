/*
 * Fetches the single iOS row of the remote configuration and converts it to the models' ordered
 * JSON.
 */
#include "app/lib/domains/shared/network/repositories/remote_config_repository.hpp"

#include "app/lib/domains/shared/network/wire_json.hpp"

namespace quorvel {

tk::Future<Json> RemoteConfigRepository::fetchRemoteConfigJson() const {
  // This copy keeps the client alive during the request, even if the repository goes away.
  auto client = _client;
  auto response = co_await client->from("remote_configs").select().eq("os", "ios").single().execute();
  co_return fromWire(response.data);
}

}  // namespace quorvel
