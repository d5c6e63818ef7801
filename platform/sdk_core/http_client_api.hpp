#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http/http_client.hpp"
#include "platform/sdk_core/client_api.hpp"
#include "platform/sdk_core/local_vorlix_core.hpp"

namespace vorlix::native {

// ClientApi over the project's HTTP client: the backend address joined with
// the path, "Authorization: Bearer <token>" while the core has a token, JSON
// in and out. Extra headers cannot replace those nor carry line breaks.
class HttpClientApi final : public ClientApi {
 public:
  using TokenSource = LocalVorlixCore::TokenSource;

  // For LocalVorlixCore: clients over `http`.
  static LocalVorlixCore::ClientMaker maker(std::shared_ptr<platform::HttpClient> http);

  HttpClientApi(std::shared_ptr<platform::HttpClient> http, std::string backendUrl, TokenSource token);

  tk::Future<std::string> request(std::string path, std::string httpMethod, std::optional<std::string> jsonBody,
                                  Headers extraHeaders) override;

 private:
  std::shared_ptr<platform::HttpClient> _http;
  std::string _backendUrl;
  TokenSource _token;
};

}  // namespace vorlix::native
