#pragma once

#include <stdexcept>
#include <string>

namespace tk {

// A message on a channel could not be decoded.
class MessageCodecException : public std::runtime_error {
 public:
  explicit MessageCodecException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tk
