#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/http/http_client.hpp"
#include "platform/supabase/access_token_provider.hpp"
#include "toolkit/async/future.hpp"
#include "toolkit/base/json.hpp"
#include "toolkit/base/json_text_decoder.hpp"

namespace platform::supabase {

// What the table, function and storage services of one client share.
struct ServiceContext {
  std::string url;     // the project's base address, without a trailing "/"
  std::string apiKey;  // the anonymous key
  std::shared_ptr<HttpClient> http;
  std::shared_ptr<AccessTokenProvider> tokens;  // none: every request goes with the anonymous key
  // Answers at least this large are parsed on a worker, off the loop's thread.
  std::size_t workerDecodeThreshold = 4 * 1024 * 1024;
  std::chrono::milliseconds timeout{30'000};
  // Reads answers on the loop's thread; it keeps its buffers from one answer to
  // the next. Workers use decoders of their own.
  std::shared_ptr<tk::JsonTextDecoder> decoder = std::make_shared<tk::JsonTextDecoder>();

  // "apikey" and "Authorization: Bearer" with the user's token when someone is
  // signed in, else with the anonymous key.
  tk::Future<HttpHeaders> authorizedHeaders() const;
  // Parses JSON, on a worker when the text is large. The value comes shared so
  // that nothing copies it on the way. Fails with nlohmann's parse_error.
  tk::Future<std::shared_ptr<nlohmann::json>> decodeJson(std::string text) const;
  // Parses JSON here and now, whatever its size. Fails with nlohmann's parse_error.
  [[nodiscard]] nlohmann::json decodeNow(std::string_view text) const { return decoder->decode(text); }
  [[nodiscard]] bool decodesOnWorker(std::size_t size) const noexcept { return size >= workerDecodeThreshold; }
};

}  // namespace platform::supabase
