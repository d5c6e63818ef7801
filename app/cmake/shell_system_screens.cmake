# App shell: the pages the router shows instead of the app (error, forced update, maintenance).
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/main/modules/error/error_view.cpp
  lib/domains/main/modules/version/force_update_pointing_hand.cpp
  lib/domains/main/modules/version/force_update_screen.cpp
  lib/domains/main/modules/maintenance/maintenance_keyword_badge.cpp
  lib/domains/main/modules/maintenance/maintenance_view.cpp)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/main/modules/system_screens_test.cpp)
