# The host ends of the app's channels with their page parts, the widgets
# extension's panel, and the local backend run in-process.
list(APPEND QUORVEL_HOST_SOURCES
  host_services.cpp
  page_dialogs.cpp
  messenger_tap.cpp
  focus_alert_host.cpp
  focus_app_blocker_host.cpp
  extension_layout.cpp
  extension_panel.cpp
  embedded_backend.cpp)
quorvel_heavy_sources(embedded_backend.cpp)
list(APPEND QUORVEL_HOST_DEPS devbackend_core widgets_extension platform_ios tk_text)
list(APPEND QUORVEL_HOST_TEST_SOURCES
  test/host_services_test.cpp
  test/extension_layout_test.cpp
  test/embedded_backend_test.cpp)
list(APPEND QUORVEL_HOST_TEST_DEPS platform_plugins platform_http)
list(APPEND QUORVEL_HOST_TEST_ENV DEVBACKEND_SEED_DIR=${PROJECT_SOURCE_DIR}/devbackend/seed)
list(APPEND QUORVEL_HOST_TEST_ENV QUORVEL_ICON_DIR=${PROJECT_SOURCE_DIR}/node_modules/@tabler/icons/icons)
