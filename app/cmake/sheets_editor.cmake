# Sheets: the editor document codec (content text <-> the editor's document)
# and the table node. Appends to QUORVEL_SHEETS_SOURCES, _DEPS and
# _TEST_SOURCES (paths relative to app/).
set(_sheetEditorUtils lib/domains/main/modules/sheets/navigables/sheet/utils)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetEditorUtils}/sheet_content_markdown_document.cpp
  ${_sheetEditorUtils}/sheet_content_own_markdown_nodes.cpp
  ${_sheetEditorUtils}/sheet_content_table_node.cpp)
list(APPEND QUORVEL_SHEETS_DEPS tk_editor)
set(_sheetEditorTests test/domains/main/modules/sheets/navigables/sheet/utils)
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetEditorTests}/sheet_content_markdown_document_test.cpp)
