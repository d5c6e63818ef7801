# Sheets: the editor's image blocks, the picture import and the insert menu.
# Appends to QUORVEL_SHEETS_SOURCES and _TEST_SOURCES (paths relative to
# app/).
set(_sheetEditionImages lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetEditionImages}/sheet_content_edition_image_import.cpp
  ${_sheetEditionImages}/sheet_content_edition_image_import_overlay.cpp
  ${_sheetEditionImages}/sheet_content_edition_insert_bottom_sheet.cpp
  ${_sheetEditionImages}/sheet_content_edition_insert_chapter_preview.cpp
  ${_sheetEditionImages}/sheet_content_edition_resizable_image.cpp
  ${_sheetEditionImages}/sheet_content_edition_resizable_image_size.cpp)
set(_sheetEditionImagesTests test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets)
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetEditionImagesTests}/sheet_content_edition_image_import_test.cpp
  ${_sheetEditionImagesTests}/sheet_content_edition_image_import_local_backend_test.cpp
  ${_sheetEditionImagesTests}/sheet_content_edition_insert_bottom_sheet_test.cpp
  ${_sheetEditionImagesTests}/sheet_content_edition_resizable_image_test.cpp
  ${_sheetEditionImagesTests}/sheet_content_edition_resizable_image_local_backend_test.cpp
  ${_sheetEditionImagesTests}/sheet_content_edition_horizontal_rule_block_test.cpp)
