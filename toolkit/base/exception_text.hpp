#pragma once

#include <exception>
#include <string>

namespace tk {

// The message of a captured exception, for logs and error nodes; never throws.
inline std::string describeException(const std::exception_ptr& error) noexcept {
  if (!error) return "no error";
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace tk
