#include "platform/supabase/service_context.hpp"

#include "toolkit/async/run_on_worker.hpp"

namespace platform::supabase {

tk::Future<HttpHeaders> ServiceContext::authorizedHeaders() const {
  std::string bearer = apiKey;
  if (tokens) {
    if (auto token = co_await tokens->accessToken()) bearer = std::move(*token);
  }
  HttpHeaders headers;
  headers.add("apikey", apiKey);
  headers.add("Authorization", "Bearer " + bearer);
  co_return headers;
}

tk::Future<nlohmann::json> ServiceContext::decodeJson(std::string text) const {
  if (text.size() < workerDecodeThreshold) co_return nlohmann::json::parse(text);
  co_return co_await tk::runOnWorker([text = std::move(text)] { return nlohmann::json::parse(text); });
}

}  // namespace platform::supabase
