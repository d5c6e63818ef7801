#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/http/http_client.hpp"
#include "platform/http/web_socket_connector.hpp"
#include "platform/supabase/auth_client.hpp"
#include "platform/supabase/functions_client.hpp"
#include "platform/supabase/postgrest_query_builder.hpp"
#include "platform/supabase/postgrest_rpc.hpp"
#include "platform/supabase/realtime_client.hpp"
#include "platform/supabase/storage_file_api.hpp"
#include "platform/supabase/supabase_settings.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace platform::supabase {

struct SupabaseClientOptions {
  AuthClientOptions auth;
  RealtimeOptions realtime;
  std::chrono::milliseconds timeout{30'000};
  std::size_t workerDecodeThreshold = 4 * 1024 * 1024;  // answers this large are parsed off the loop
};

// The hosted backend's client: tables and procedures, edge functions, storage,
// auth and realtime, at one address with one anonymous key. Every request
// carries "apikey" and "Authorization: Bearer" with the signed-in user's token
// (refreshed first when about to expire), else the anonymous key; the realtime
// channels follow the session. Create and use it on the loop's thread.
class SupabaseClient {
 public:
  SupabaseClient(SupabaseSettings settings, std::shared_ptr<HttpClient> http,
                 std::shared_ptr<WebSocketConnector> webSockets, std::shared_ptr<tk::PreferencesStore> preferences,
                 SupabaseClientOptions options = {});
  SupabaseClient(const SupabaseClient&) = delete;
  SupabaseClient& operator=(const SupabaseClient&) = delete;
  ~SupabaseClient();

  [[nodiscard]] const SupabaseSettings& settings() const noexcept { return _settings; }
  [[nodiscard]] AuthClient& auth() const noexcept { return *_auth; }
  [[nodiscard]] const std::shared_ptr<AuthClient>& authClient() const noexcept { return _auth; }

  [[nodiscard]] PostgrestQueryBuilder from(std::string table) const;
  [[nodiscard]] PostgrestBuilder rpc(std::string_view name, const nlohmann::json& params = nlohmann::json::object(),
                                     RpcOptions options = {}) const;
  [[nodiscard]] const FunctionsClient& functions() const noexcept { return _functions; }
  [[nodiscard]] const StorageClient& storage() const noexcept { return _storage; }

  [[nodiscard]] RealtimeClient& realtime() const noexcept { return *_realtime; }
  std::shared_ptr<RealtimeChannel> channel(const std::string& name) { return _realtime->channel(name); }
  void removeChannel(const std::shared_ptr<RealtimeChannel>& channel) { _realtime->removeChannel(channel); }

 private:
  SupabaseSettings _settings;
  std::shared_ptr<ServiceContext> _context;
  std::shared_ptr<AuthClient> _auth;
  std::shared_ptr<RealtimeClient> _realtime;
  FunctionsClient _functions;
  StorageClient _storage;
  tk::StreamSubscription<AuthState> _authFollower;
};

}  // namespace platform::supabase
