# App shell: the start view and the launch data synchronization.
list(APPEND QUORVEL_SHELL_SOURCES
  lib/start_view.cpp
  lib/domains/shared/services/launch_data_synchronization.cpp)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/start_view_test.cpp)
