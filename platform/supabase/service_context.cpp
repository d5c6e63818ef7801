/*
 * Builds request headers and parses JSON for the services sharing one context, picking user token
 * or key, and this thread or a worker.
 */
#include "platform/supabase/service_context.hpp"

#include "toolkit/async/run_on_worker.hpp"

namespace platform::supabase {

tk::Future<HttpHeaders> ServiceContext::authorizedHeaders() const {
  std::string bearer = apiKey;
  if (tokens) {
    // Waits for accessToken only when no answer is ready at once. If neither way gives a token,
    // the key stays as bearer.
    auto now = tokens->accessTokenNow();
    if (!now.ready) now.token = co_await tokens->accessToken();
    if (now.token) bearer = std::move(*now.token);
  }
  HttpHeaders headers;
  headers.add("apikey", apiKey);
  headers.add("Authorization", "Bearer " + bearer);
  co_return headers;
}

tk::Future<std::shared_ptr<nlohmann::json>> ServiceContext::decodeJson(std::string text) const {
  if (!decodesOnWorker(text.size())) co_return std::make_shared<nlohmann::json>(decodeNow(text));
  co_return co_await tk::runOnWorker(
      [text = std::move(text)] { return std::make_shared<nlohmann::json>(tk::JsonTextDecoder().decode(text)); });
}

}  // namespace platform::supabase
