#pragma once

#include <stdexcept>

namespace quorvel {

// The system would not open a link.
class UrlLaunchException : public std::runtime_error {
 public:
  UrlLaunchException() : std::runtime_error("URL can't be launched.") {}
};

}  // namespace quorvel
