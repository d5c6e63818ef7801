#pragma once

#include <string>

namespace quorvel {

// The app's route table, as the data layer uses it.
class AppNavigator {
 public:
  virtual ~AppNavigator() = default;
  // Replaces the current location by `location` (no push).
  virtual void replace(std::string location) = 0;
};

}  // namespace quorvel
