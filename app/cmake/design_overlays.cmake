# Design system: overlays. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/widget_view_context.cpp
  lib/domains/shared/ui/components/containers/banner_type.cpp
  lib/domains/shared/ui/components/containers/custom_banner.cpp
  lib/domains/shared/ui/components/containers/offline_mode_banner.cpp
  lib/domains/shared/managers/banner_manager.cpp
  lib/domains/shared/ui/components/containers/classic_dialog.cpp
  lib/domains/shared/ui/components/containers/dialog_wrapper.cpp
  lib/domains/shared/ui/components/containers/classic_dialog_launcher.cpp
  lib/domains/shared/ui/components/sheets/parameters_sheet_row.cpp
  lib/domains/shared/ui/components/sheets/parameters_sheet.cpp
  lib/domains/shared/ui/components/sheets/select_button.cpp
  lib/domains/shared/ui/components/sheets/language_button.cpp
  lib/domains/shared/ui/components/sheets/sheet_size_button.cpp)
# LanguageButton counts characters with ICU.
list(APPEND QUORVEL_DESIGN_DEPS ICU::uc)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/containers/banners_test.cpp
  test/domains/shared/ui/components/containers/classic_dialog_test.cpp
  test/domains/shared/ui/components/sheets/parameters_sheet_test.cpp)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/overlay_entries.cpp)
