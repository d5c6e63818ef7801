# App shell: the home-widget snapshot and the live-activity bridge.
# The same default as extension/CMakeLists.txt, which is read after platform/.
set(QUORVEL_APP_GROUP "group.quorvel.shared" CACHE STRING
    "The app-group identifier shared by the app, its host and the widgets extension")
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/services/home_widget_service.cpp
  lib/domains/shared/services/live_activity_service.cpp)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/domains/shared/services/home_widget_service_test.cpp
  test/domains/shared/services/live_activity_service_test.cpp)
# The tests read what the host stored as the widgets extension does.
list(APPEND QUORVEL_SHELL_TEST_DEPS widgets_extension)
# Outside the unity batches, so that the setting reaches this source only.
set_source_files_properties(lib/domains/shared/services/live_activity_service.cpp PROPERTIES
  COMPILE_DEFINITIONS QUORVEL_APP_GROUP="${QUORVEL_APP_GROUP}"
  SKIP_UNITY_BUILD_INCLUSION ON)
