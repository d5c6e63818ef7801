# Sheets: the editor's image blocks, the picture import and the insert menu.
# Appends to QUORVEL_SHEETS_SOURCES (paths relative to app/), with a test
# program of its own.
set(_sheetEditionImages lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetEditionImages}/sheet_content_edition_image_import.cpp
  ${_sheetEditionImages}/sheet_content_edition_image_import_overlay.cpp
  ${_sheetEditionImages}/sheet_content_edition_insert_bottom_sheet.cpp
  ${_sheetEditionImages}/sheet_content_edition_resizable_image.cpp
  ${_sheetEditionImages}/sheet_content_edition_resizable_image_size.cpp)
set(_sheetEditionImagesTests test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/widgets)
quorvel_test(quorvel_sheet_edition_images_test
  SOURCES
    ${_sheetEditionImagesTests}/sheet_content_edition_image_import_test.cpp
    ${_sheetEditionImagesTests}/sheet_content_edition_image_import_local_backend_test.cpp
    ${_sheetEditionImagesTests}/sheet_content_edition_insert_bottom_sheet_test.cpp
    ${_sheetEditionImagesTests}/sheet_content_edition_resizable_image_test.cpp
  DEPS quorvel_sheets platform_testing devbackend_testing tk_testing
  PCH ${QUORVEL_UI_TEST_PCH}
  ENV QUORVEL_TRANSLATIONS_DIR=${CMAKE_CURRENT_SOURCE_DIR}/lib/domains/shared/assets/translations)
