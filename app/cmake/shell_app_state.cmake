# App shell: the service locator and the app state with the remote configuration.
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/locators/locator.cpp
  lib/domains/shared/locators/setup_locator.cpp
  lib/domains/shared/managers/app_manager.cpp)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/locators/locator_test.cpp
  test/domains/shared/managers/app_manager_test.cpp
  test/domains/shared/managers/app_manager_local_backend_test.cpp)
