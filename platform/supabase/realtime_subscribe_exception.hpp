#pragma once

#include <stdexcept>
#include <string>

namespace platform::supabase {

// A realtime channel could not be (or stay) subscribed.
class RealtimeSubscribeException : public std::runtime_error {
 public:
  explicit RealtimeSubscribeException(const std::string& message)
      : std::runtime_error("RealtimeSubscribeException: " + message) {}
};

}  // namespace platform::supabase
