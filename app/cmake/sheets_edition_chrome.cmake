# Sheets: the editor's chrome (section style sheet, system edit menu over the
# selection, header buttons). Appends to QUORVEL_SHEETS_SOURCES and
# _TEST_SOURCES (paths relative to app/).
set(_sheetEditionChrome lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetEditionChrome}/sheet_content_edition_section_style_bottom_sheet.cpp
  ${_sheetEditionChrome}/sheet_content_edition_section_style_option_button.cpp
  ${_sheetEditionChrome}/sheet_content_edition_header_history_button.cpp
  ${_sheetEditionChrome}/sheet_content_edition_ios_selection_menu.cpp)
set(_sheetEditionChromeTests test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets)
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetEditionChromeTests}/sheet_content_edition_ios_selection_menu_test.cpp
  ${_sheetEditionChromeTests}/sheet_content_edition_section_style_flow_test.cpp)
list(APPEND QUORVEL_SHEETS_TEST_DEPS tk_editor_testing)
