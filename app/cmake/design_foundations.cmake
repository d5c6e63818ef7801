# Design system: foundations. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/theme/custom_token_values.cpp
  lib/domains/shared/ui/theme/custom_tokens.cpp
  lib/domains/shared/ui/theme/app_theme.cpp
  lib/domains/shared/ui/theme/app_icons.cpp
  lib/domains/shared/ui/theme/custom_gradients.cpp
  lib/domains/shared/ui/typography/custom_text_styles.cpp
  lib/domains/shared/ui/layout/app_layout.cpp
  lib/domains/shared/ui/layout/app_page_column.cpp
  lib/domains/shared/ui/layout/padding_constants.cpp
  lib/domains/shared/ui/layout/grid_pattern.cpp
  lib/domains/shared/ui/layout/brand_gradient_wash.cpp
  lib/domains/shared/ui/layout/top_blur_overlay.cpp
  lib/domains/shared/ui/layout/scroll_edge_fade.cpp
  lib/domains/shared/ui/layout/laurel_wreath.cpp
  lib/domains/shared/managers/theme_manager.cpp
  lib/domains/shared/utils/responsive_util.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/theme/custom_tokens_test.cpp
  test/domains/shared/ui/theme/app_icons_test.cpp
  test/domains/shared/ui/typography/custom_text_styles_test.cpp
  test/domains/shared/ui/layout/app_layout_test.cpp
  test/domains/shared/ui/layout/backgrounds_test.cpp)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/foundation_entries.cpp)
