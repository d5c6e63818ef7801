# Design system: media. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
# PlayerManager itself is no UI: it lives in quorvel_app.
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/components/cards/feature_generation_card/feature_generation_card_status.cpp
  lib/domains/shared/ui/components/cards/feature_generation_card/feature_generation_card.cpp
  lib/domains/main/modules/player/player_illu.cpp
  lib/domains/main/modules/player/player_view.cpp
  lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card.cpp
  lib/domains/shared/ui/components/cards/mini_player_card/mini_player_card_placeholder.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/cards/feature_generation_card_test.cpp
  test/domains/shared/ui/components/cards/mini_player_card_test.cpp)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/media_entries.cpp)
