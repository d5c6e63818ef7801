# Design system: buttons. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/components/buttons/detail/button_press_feedback.cpp
  lib/domains/shared/ui/components/buttons/detail/button_spinner.cpp
  lib/domains/shared/ui/components/buttons/detail/haptic_tap.cpp
  lib/domains/shared/ui/components/buttons/classic_button_type.cpp
  lib/domains/shared/ui/components/buttons/classic_button.cpp
  lib/domains/shared/ui/components/buttons/gradient_button.cpp
  lib/domains/shared/ui/components/buttons/small_button.cpp
  lib/domains/shared/ui/components/buttons/detail_button.cpp
  lib/domains/shared/ui/components/buttons/dotted_button.cpp
  lib/domains/shared/ui/components/buttons/add_button.cpp
  lib/domains/shared/ui/components/buttons/underline_button.cpp
  lib/domains/shared/ui/components/buttons/bottom_sheet_button.cpp
  lib/domains/shared/ui/components/buttons/circle_button.cpp
  lib/domains/shared/ui/components/buttons/circle_icon_button.cpp
  lib/domains/shared/ui/components/buttons/rounded_little_icon_button.cpp
  lib/domains/shared/ui/components/buttons/play_pause_button.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/buttons/primary_buttons_test.cpp
  test/domains/shared/ui/components/buttons/secondary_buttons_test.cpp)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/button_entries.cpp)
