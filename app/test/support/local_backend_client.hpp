#pragma once

#include <memory>

#include "devbackend/test/test_server.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/http/web_socket_connector.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "platform/testing/fake_web_socket_connector.hpp"
#include "toolkit/base/preferences_store.hpp"

namespace quorvel::testing {

// A client of the local backend `server` for one device (its preferences),
// without automatic refresh so only the test clock decides when a token is stale.
inline std::shared_ptr<platform::supabase::SupabaseClient> localBackendClient(
    devbackend::testing::TestServer& server, std::shared_ptr<tk::PreferencesStore> prefs,
    std::shared_ptr<platform::HttpClient> http = std::make_shared<platform::CurlHttpClient>(),
    std::shared_ptr<platform::WebSocketConnector> sockets = std::make_shared<platform::testing::FakeWebSocketConnector>()) {
  platform::supabase::SupabaseClientOptions options;
  options.auth.autoRefreshToken = false;
  return std::make_shared<platform::supabase::SupabaseClient>(
      *platform::supabase::SupabaseSettings::make(server.url(""), devbackend::testing::kAnonKey, false),
      std::move(http), std::move(sockets), std::move(prefs), options);
}

}  // namespace quorvel::testing
