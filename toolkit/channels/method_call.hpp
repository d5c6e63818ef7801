#pragma once

#include <string>

#include "toolkit/channels/encodable_value.hpp"

namespace tk {

// One call on a method channel: the method's name and its arguments.
struct MethodCall {
  std::string method;
  EncodableValue arguments;

  friend bool operator==(const MethodCall&, const MethodCall&) = default;
};

}  // namespace tk
