# Design system: study. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/components/cards/flash_card_type.cpp
  lib/domains/shared/ui/components/cards/flash_card_scrollable_content.cpp
  lib/domains/shared/ui/components/cards/flash_card.cpp
  lib/domains/shared/ui/components/cards/quizz_card.cpp
  lib/domains/shared/ui/components/progress_bars/detail/session_progress_bar.cpp
  lib/domains/shared/ui/components/progress_bars/qcm_progress_bar.cpp
  lib/domains/shared/ui/components/progress_bars/open_questions_progress_bar.cpp
  lib/domains/shared/ui/components/progress_bars/row_text_progression_block.cpp
  lib/domains/shared/ui/components/blocks/learning_days_week.cpp
  lib/domains/shared/ui/components/blocks/flash_quiz_points.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/cards/study_cards_test.cpp
  test/domains/shared/ui/components/progress_bars/progress_bars_test.cpp
  test/domains/shared/ui/components/blocks/learning_days_and_points_test.cpp)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/study_entries.cpp)
list(APPEND QUORVEL_DESIGN_TEST_DEPS platform_testing)
