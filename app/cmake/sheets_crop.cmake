# Sheets: the editor's image crop and resize sheets (crop geometry, the cut to
# JPEG on a worker, the crop area). Appends to QUORVEL_SHEETS_SOURCES (paths
# relative to app/), with a test program of its own.
set(_sheetCrop lib/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetCrop}/sheet_content_edition_image_crop_layout.cpp
  ${_sheetCrop}/sheet_content_edition_image_cut.cpp
  ${_sheetCrop}/sheet_content_edition_image_crop_result.cpp
  ${_sheetCrop}/sheet_content_edition_image_crop_viewport.cpp
  ${_sheetCrop}/sheet_content_edition_image_crop_bottom_sheet.cpp
  ${_sheetCrop}/sheet_content_edition_image_resize_bottom_sheet.cpp)
list(APPEND QUORVEL_SHEETS_DEPS tk_image)
set(_sheetCropTests test/domains/main/modules/sheets/navigables/sheet/sheet_content_edition/bottom_sheets)
quorvel_test(quorvel_sheet_crop_test
  SOURCES
    ${_sheetCropTests}/sheet_content_edition_image_crop_layout_test.cpp
    ${_sheetCropTests}/sheet_content_edition_image_cut_test.cpp
    ${_sheetCropTests}/sheet_content_edition_image_crop_bottom_sheet_test.cpp
    ${_sheetCropTests}/sheet_content_edition_image_resize_bottom_sheet_test.cpp
  DEPS quorvel_sheets tk_testing PkgConfig::VIPS
  PCH ${QUORVEL_UI_TEST_PCH}
  ENV QUORVEL_TRANSLATIONS_DIR=${CMAKE_CURRENT_SOURCE_DIR}/lib/domains/shared/assets/translations)
