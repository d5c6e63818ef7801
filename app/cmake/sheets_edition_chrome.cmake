# Sheets: the editor's chrome (section style sheet, system edit menu over the
# selection, header buttons). Appends to QUORVEL_SHEETS_SOURCES (paths relative
# to app/), with a test program of its own.
set(_sheetEditionChrome lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetEditionChrome}/sheet_content_edition_section_style_bottom_sheet.cpp
  ${_sheetEditionChrome}/sheet_content_edition_section_style_option_button.cpp
  ${_sheetEditionChrome}/sheet_content_edition_header_history_button.cpp
  ${_sheetEditionChrome}/sheet_content_edition_ios_selection_menu.cpp)
set(_sheetEditionChromeTests test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets)
quorvel_test(quorvel_sheet_edition_chrome_test
  SOURCES
    ${_sheetEditionChromeTests}/sheet_content_edition_ios_selection_menu_test.cpp
    ${_sheetEditionChromeTests}/sheet_content_edition_section_style_flow_test.cpp
  DEPS quorvel_sheets platform_testing devbackend_testing tk_testing tk_editor_testing
  PCH ${QUORVEL_UI_TEST_PCH}
  ENV QUORVEL_TRANSLATIONS_DIR=${CMAKE_CURRENT_SOURCE_DIR}/lib/domains/shared/assets/translations)
