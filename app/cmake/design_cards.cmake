# Design system: cards. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
# The quiz badge belongs to the study modes; the sheet card draws it, so it is built here.
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/main/modules/sheets/navigables/sheet_quizzes/widgets/quiz_badge.cpp
  lib/domains/shared/ui/components/cards/action_card.cpp
  lib/domains/shared/ui/components/cards/alert_card.cpp
  lib/domains/shared/ui/components/cards/empty_card_cta_with_hand.cpp
  lib/domains/shared/ui/components/cards/empty_card.cpp
  lib/domains/shared/ui/components/cards/option_card.cpp
  lib/domains/shared/ui/components/cards/sheet_card.cpp
  lib/domains/shared/ui/components/cards/sheet_event_card.cpp
  lib/domains/shared/ui/components/cards/folder_card.cpp
  lib/domains/shared/ui/components/blocks/coach_circle_picture.cpp
  lib/domains/shared/ui/components/blocks/coach_info.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/cards/content_cards_test.cpp
  test/domains/shared/ui/components/cards/folder_card_test.cpp
  test/domains/shared/ui/components/blocks/coach_info_test.cpp)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/card_entries.cpp)
