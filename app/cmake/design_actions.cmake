# Design system: actions. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/components/buttons/file_import_button.cpp
  lib/domains/shared/ui/components/buttons/auth_button.cpp
  lib/domains/shared/ui/components/buttons/file_imported_button.cpp
  lib/domains/shared/ui/components/generation_relaunch/generation_relaunch_button.cpp
  lib/domains/shared/ui/components/generation_relaunch/relaunch_clock_builder.cpp
  lib/domains/shared/ui/components/generation_relaunch/relaunch_button_kind_builder.cpp
  lib/domains/shared/ui/components/generation_relaunch/relaunch_generation_from_button.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/buttons/file_import_and_auth_buttons_test.cpp
  test/domains/shared/ui/components/generation_relaunch/generation_relaunch_test.cpp
  test/integration/relaunch_banner_local_backend_test.cpp)
list(APPEND QUORVEL_DESIGN_DEPS platform_plugins)
list(APPEND QUORVEL_DESIGN_TEST_DEPS platform_testing devbackend_testing CURL::libcurl)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/action_entries.cpp)
