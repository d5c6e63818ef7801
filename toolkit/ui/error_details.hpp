#pragma once

#include <exception>

#include "toolkit/base/stack_trace.hpp"

namespace tk {

// An error the toolkit caught while building, laying out, painting or running
// a frame callback, with the stack it was reported from.
struct ErrorDetails {
  std::exception_ptr exception;
  StackTrace stack;
};

}  // namespace tk
