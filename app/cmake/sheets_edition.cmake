# Sheets: the content editor (screen, save and leave, edit rules, document
# operations, blocks, quotes, tables, toolbar). Appends to QUORVEL_SHEETS_SOURCES
# and _TEST_SOURCES (paths relative to app/).
set(_sheetEdition lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetEdition}/sheet_content_edition_caret_placement.cpp
  ${_sheetEdition}/sheet_content_edition_chapter.cpp
  ${_sheetEdition}/sheet_content_edition_component_builders.cpp
  ${_sheetEdition}/sheet_content_edition_controller.cpp
  ${_sheetEdition}/sheet_content_edition_document_ops.cpp
  ${_sheetEdition}/sheet_content_edition_editor_actions.cpp
  ${_sheetEdition}/sheet_content_edition_node_rules.cpp
  ${_sheetEdition}/sheet_content_edition_quote_edit_request_handler.cpp
  ${_sheetEdition}/sheet_content_edition_quote_focus_registry.cpp
  ${_sheetEdition}/sheet_content_edition_reactions.cpp
  ${_sheetEdition}/sheet_content_edition_request_handlers.cpp
  ${_sheetEdition}/sheet_content_edition_table_focus_registry.cpp
  ${_sheetEdition}/sheet_content_edition_tap_delegates.cpp
  ${_sheetEdition}/sheet_content_edition_toolbar_mode.cpp
  ${_sheetEdition}/sheet_content_edition_view.cpp
  ${_sheetEdition}/widgets/sheet_content_edition_choice_list.cpp
  ${_sheetEdition}/widgets/sheet_content_edition_header.cpp
  ${_sheetEdition}/widgets/sheet_content_edition_quote_component.cpp
  ${_sheetEdition}/widgets/sheet_content_edition_table.cpp
  ${_sheetEdition}/widgets/sheet_content_edition_toolbar.cpp)
list(APPEND QUORVEL_SHEETS_DEPS tk_editor_view)
set(_sheetEditionTests test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition)
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetEditionTests}/sheet_content_edition_chapters_and_toolbar_test.cpp
  ${_sheetEditionTests}/sheet_content_edition_controller_test.cpp
  ${_sheetEditionTests}/sheet_content_edition_document_ops_test.cpp
  ${_sheetEditionTests}/sheet_content_edition_edit_rules_test.cpp
  ${_sheetEditionTests}/sheet_content_edition_local_backend_test.cpp
  ${_sheetEditionTests}/sheet_content_edition_view_test.cpp)
list(APPEND QUORVEL_SHEETS_TEST_DEPS tk_editor_testing)
