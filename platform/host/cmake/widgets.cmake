# Home-screen widgets and live activities: the host ends of "home_widget" and
# "live_activities", writing the app-group store the widgets extension reads.
# The same default as extension/CMakeLists.txt, which is read after platform/.
set(QUORVEL_APP_GROUP "group.quorvel.shared" CACHE STRING
    "The app-group identifier shared by the app, its host and the widgets extension")
list(APPEND PLATFORM_HOST_SOURCES
  app_group_store.cpp
  home_widget_host.cpp
  live_activities_host.cpp)
list(APPEND PLATFORM_HOST_DEPS platform_ios)
list(APPEND PLATFORM_HOST_TEST_SOURCES
  test/home_widget_host_test.cpp
  test/live_activities_host_test.cpp)
# The tests read the store back as the extension does.
list(APPEND PLATFORM_HOST_TEST_DEPS widgets_extension)
# Outside the unity batches, so that the setting reaches this source only.
set_source_files_properties(app_group_store.cpp PROPERTIES
  COMPILE_DEFINITIONS QUORVEL_APP_GROUP="${QUORVEL_APP_GROUP}"
  SKIP_UNITY_BUILD_INCLUSION ON)
