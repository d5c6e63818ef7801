# Design system: actions. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/action_entries.cpp)
