/*
 * Holds the parts of the client interface that need no particular transport.
 */
#include "platform/sdk_core/client_api.hpp"

#include <utility>

namespace vorlix::native {

ClientApiError::~ClientApiError() = default;

tk::Future<void> ClientApi::requestVoid(std::string path, std::string httpMethod,
                                        std::optional<std::string> jsonBody, Headers extraHeaders) {
  // A failed request throws here and so fails this future too.
  co_await request(std::move(path), std::move(httpMethod), std::move(jsonBody), std::move(extraHeaders));
}

}  // namespace vorlix::native
