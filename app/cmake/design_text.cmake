# Design system: text. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/components/blocks/inline_markup.cpp
  lib/domains/shared/ui/components/blocks/custom_rich_text.cpp
  lib/domains/shared/ui/components/blocks/typewriter_text.cpp
  lib/domains/shared/ui/components/blocks/tag.cpp
  lib/domains/shared/ui/components/blocks/keyword_chip_badge.cpp
  lib/domains/shared/ui/components/blocks/scan_info_label.cpp
  lib/domains/shared/ui/components/loaders/point.cpp
  lib/domains/shared/ui/components/loaders/points_loader.cpp
  lib/domains/shared/ui/components/loaders/lines_loader.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/blocks/custom_rich_text_test.cpp
  test/domains/shared/ui/components/blocks/typewriter_text_test.cpp
  test/domains/shared/ui/components/blocks/labels_test.cpp
  test/domains/shared/ui/components/loaders/loaders_test.cpp)
list(APPEND QUORVEL_DESIGN_DEPS ICU::uc)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/text_entries.cpp)
