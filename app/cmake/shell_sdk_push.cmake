# App shell: the bridge to the engagement SDK and the push notifications.
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/managers/vorlix_manager.cpp
  lib/domains/shared/managers/notifications_manager.cpp
  lib/domains/shared/managers/firebase_manager.cpp)
list(APPEND QUORVEL_SHELL_DEPS vorlix_core vorlix_notifications)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/managers/vorlix_manager_test.cpp
  test/domains/shared/managers/notifications_manager_test.cpp)
