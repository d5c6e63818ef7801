# Design system: components. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/components/textfields/field_container.cpp
  lib/domains/shared/ui/components/textfields/base_text_field.cpp
  lib/domains/shared/ui/components/textfields/password_textfield.cpp
  lib/domains/shared/ui/components/textfields/classic_textfield.cpp
  lib/domains/shared/ui/components/textfields/search_textfield.cpp
  lib/domains/shared/ui/components/options_selector/options_selector_controller.cpp
  lib/domains/shared/ui/components/options_selector/animated_option_frame.cpp
  lib/domains/shared/ui/components/options_selector/options_selector.cpp
  lib/domains/shared/ui/components/options_selector/quiz_options_selector.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/textfields/text_fields_test.cpp
  test/domains/shared/ui/components/textfields/text_field_input_test.cpp
  test/domains/shared/ui/components/options_selector/options_selector_test.cpp
  test/domains/shared/ui/components/options_selector/quiz_options_selector_test.cpp)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/component_entries.cpp)
