# App shell: the links that open the app (the deep-link manager and the app's routes).
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/managers/deep_link_manager.cpp
  lib/domains/shared/managers/app_deep_links.cpp)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/managers/deep_link_manager_test.cpp)
