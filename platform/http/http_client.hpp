#pragma once

#include "platform/http/http_request.hpp"
#include "platform/http/http_response.hpp"
#include "toolkit/async/future.hpp"

namespace platform {

// Sends HTTP requests from the event loop. Results complete on the loop that
// made the request; transport failures are HttpError.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // The whole answer, body included.
  virtual tk::Future<HttpResponse> send(HttpRequest request) = 0;
  // Completes with the answer's head; the body follows as a stream of chunks.
  virtual tk::Future<HttpStreamedResponse> sendStreamed(HttpRequest request) = 0;

 protected:
  HttpClient() = default;
  HttpClient(const HttpClient&) = default;
  HttpClient& operator=(const HttpClient&) = default;
};

}  // namespace platform
