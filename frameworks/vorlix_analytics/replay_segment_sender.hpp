#pragma once

#include <optional>
#include <string>

#include "toolkit/async/future.hpp"

namespace vorlix::native {

// The backend's answer to one request.
struct SdkAnswer {
  int status = 0;
  std::string body;
};

// Sends one replay segment; none when no answer came.
class ReplaySegmentSender {
 public:
  virtual ~ReplaySegmentSender() = default;
  virtual tk::Future<std::optional<SdkAnswer>> send(std::string metaJson, std::string video) = 0;
};

}  // namespace vorlix::native
