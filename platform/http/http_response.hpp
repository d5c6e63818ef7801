#pragma once

#include <string>

#include "platform/http/http_headers.hpp"
#include "toolkit/async/stream.hpp"

namespace platform {

// An HTTP answer read to its end. Any status is an answer; only transport
// failures are errors (HttpError).
struct HttpResponse {
  int status = 0;
  std::string reason;  // the reason phrase; the standard one when the server sent none (HTTP/2)
  HttpHeaders headers;
  std::string body;

  [[nodiscard]] bool ok() const noexcept { return status >= 200 && status < 300; }
};

// An HTTP answer whose body arrives as it is read: byte chunks in order, the end
// of the stream at the end of the body, an error event if the transfer fails
// midway. Cancelling the body's subscription stops the transfer.
struct HttpStreamedResponse {
  int status = 0;
  std::string reason;
  HttpHeaders headers;
  tk::Stream<std::string> body;

  [[nodiscard]] bool ok() const noexcept { return status >= 200 && status < 300; }
};

}  // namespace platform
