#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/http_headers.hpp"

namespace platform {

// One part of a multipart/form-data body.
struct HttpMultipartPart {
  std::string name;
  std::string data;
  std::optional<std::string> fileName;
  std::optional<std::string> contentType;
};

// One HTTP request. The body is bytes (a std::string holds any byte).
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // When not empty, the body is these parts as multipart/form-data (and
  // `body` is ignored); the client writes the boundary.
  std::vector<HttpMultipartPart> parts;
  // Whole exchange for a buffered request; for a streamed one, the time to the
  // answer's head and the longest silence allowed in the body.
  std::chrono::milliseconds timeout{30'000};
};

}  // namespace platform
