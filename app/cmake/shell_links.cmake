# App shell: the links that open the app (the deep-link manager and the app's routes).
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/managers/deep_link_manager.cpp
  lib/domains/shared/managers/app_deep_links.cpp)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/managers/deep_link_manager_test.cpp)
# Links are split into their parts by GLib's URI parser.
pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
list(APPEND QUORVEL_SHELL_DEPS PkgConfig::GLIB)
