#pragma once

#include <chrono>
#include <string>

#include "platform/http/http_headers.hpp"

namespace platform {

// One HTTP request. The body is bytes (a std::string holds any byte).
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // Whole exchange for a buffered request; for a streamed one, the time to the
  // answer's head and the longest silence allowed in the body.
  std::chrono::milliseconds timeout{30'000};
};

}  // namespace platform
