#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/lib/domains/shared/network/api_proxy_result.hpp"
#include "platform/supabase/supabase_client.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"

namespace quorvel {

// Calls the app API through the `api-proxy` edge function with the signed-in
// user's token, in the envelope {proxy_path, proxy_method, proxy_body?}. A 401
// answer is retried once after a session refresh; the refresh is the auth
// client's own, which runs one at a time for the whole app, and is skipped
// when another call has already replaced the token that was refused. Never
// throws: every outcome is an ApiProxyResult.
class ApiProxyClient {
 public:
  ApiProxyClient(std::shared_ptr<platform::supabase::SupabaseClient> client, std::string tag)
      : _client(std::move(client)), _tag(std::move(tag)) {}

  tk::Future<ApiProxyResult> post(std::string path, nlohmann::json body) const;
  tk::Future<ApiProxyResult> get(std::string path) const;
  tk::Future<ApiProxyResult> delete_(std::string path) const;

  // The envelope of one call (no `proxy_body` key without a body).
  static nlohmann::json envelope(const std::string& method, const std::string& path,
                                 const std::optional<nlohmann::json>& body);
  // The error text found inside a 2xx body, if any.
  static std::optional<std::string> extractErrorFromBody(const std::optional<nlohmann::json>& body);

 private:
  static tk::Future<ApiProxyResult> send(std::shared_ptr<platform::supabase::SupabaseClient> client, std::string tag,
                                         std::string method, std::string path, std::optional<nlohmann::json> body);

  std::shared_ptr<platform::supabase::SupabaseClient> _client;
  std::string _tag;
};

}  // namespace quorvel
