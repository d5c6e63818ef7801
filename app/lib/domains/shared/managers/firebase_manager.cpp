/*
 * Builds the manager on the first call; later calls get that same object.
 */
#include "app/lib/domains/shared/managers/firebase_manager.hpp"

namespace quorvel {

FirebaseManager& FirebaseManager::instance() {
  static FirebaseManager manager;
  return manager;
}

}  // namespace quorvel
