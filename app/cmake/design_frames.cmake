# Design system: frames. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/components/containers/animated_ignorable_view.cpp
  lib/domains/shared/ui/components/containers/base_container_screen.cpp
  lib/domains/shared/ui/components/containers/bottom_sheet_header.cpp
  lib/domains/shared/ui/components/containers/classic_header.cpp
  lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view_header.cpp
  lib/domains/shared/ui/views/gradient_classic_view/gradient_classic_view.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/containers/classic_header_test.cpp
  test/domains/shared/ui/components/containers/screen_frames_test.cpp
  test/domains/shared/ui/views/gradient_classic_view_test.cpp)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/frame_entries.cpp)
list(APPEND QUORVEL_DESIGN_DEPS tk_nav)
# The scripted transport under the real user manager of the coach header tests.
list(APPEND QUORVEL_DESIGN_TEST_DEPS platform_testing)
