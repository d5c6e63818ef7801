#pragma once

#include <stdexcept>
#include <string>

namespace tk {

// Nobody on the other side implements the method (or listens on the channel).
// A method-call handler throws it to answer "not implemented".
class MissingPluginException : public std::runtime_error {
 public:
  explicit MissingPluginException(const std::string& message = "not implemented")
      : std::runtime_error("MissingPluginException(" + message + ")") {}
};

}  // namespace tk
