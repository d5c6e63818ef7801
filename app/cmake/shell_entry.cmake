# App shell: the program entry, the error routing and the root view.
list(APPEND QUORVEL_SHELL_SOURCES
  lib/domains/shared/services/error_routing.cpp
  lib/quorvel_app.cpp
  lib/main.cpp)
list(APPEND QUORVEL_SHELL_DEPS tk_video tk_image tk_l10n platform_crash platform_analytics platform_http
     platform_signin platform_ads vorlix_analytics vorlix_core)
list(APPEND QUORVEL_SHELL_TEST_SOURCES
  test/quorvel_app_test.cpp
  test/main_test.cpp
  test/integration/app_start_local_backend_test.cpp)
# The start of a known user runs against the demo data set.
list(APPEND QUORVEL_SHELL_TEST_ENV QUORVEL_DEMO_SEED=${PROJECT_SOURCE_DIR}/devbackend/seed/demo.json)
