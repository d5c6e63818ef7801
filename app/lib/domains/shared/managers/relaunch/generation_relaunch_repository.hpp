#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/network/api_proxy_client.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace quorvel {

// Sends the generation events of the app API.
class GenerationRelaunchRepository {
 public:
  explicit GenerationRelaunchRepository(std::shared_ptr<platform::supabase::SupabaseClient> client)
      : _client(std::move(client)) {}
  virtual ~GenerationRelaunchRepository() = default;

  // POST `body` to `route` through the API proxy; never throws.
  virtual tk::Future<ApiProxyResult> post(nlohmann::json body, std::string route);

 private:
  ApiProxyClient& api();

  std::shared_ptr<platform::supabase::SupabaseClient> _client;
  std::optional<ApiProxyClient> _api;
};

}  // namespace quorvel
