# App shell: the tab shell (bottom bar, offline banner, resume and reconnect refreshes).
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/navigation/main_screen.cpp)
list(APPEND QUORVEL_SHELL_DEPS tk_nav)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/navigation/main_screen_test.cpp)
