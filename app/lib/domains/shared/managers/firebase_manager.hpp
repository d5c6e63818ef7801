#pragma once

#include "toolkit/async/future.hpp"

namespace quorvel {

// The push provider's start-up service: nothing to do here (the project
// settings are build settings), kept because the app state awaits it among
// its managers. A process-wide instance without state.
class FirebaseManager {
 public:
  static FirebaseManager& instance();

  FirebaseManager(const FirebaseManager&) = delete;
  FirebaseManager& operator=(const FirebaseManager&) = delete;

  // Completes at once.
  tk::Future<void> init() { return tk::Future<void>::value(); }

 private:
  FirebaseManager() = default;
};

}  // namespace quorvel
