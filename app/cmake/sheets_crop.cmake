# Sheets: the editor's image crop and resize sheets (crop geometry, the cut to
# JPEG on a worker, the crop area). Appends to QUORVEL_SHEETS_SOURCES and
# _TEST_SOURCES (paths relative to app/).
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
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetCropTests}/sheet_content_edition_image_crop_layout_test.cpp
  ${_sheetCropTests}/sheet_content_edition_image_cut_test.cpp
  ${_sheetCropTests}/sheet_content_edition_image_crop_bottom_sheet_test.cpp
  ${_sheetCropTests}/sheet_content_edition_image_resize_bottom_sheet_test.cpp)
list(APPEND QUORVEL_SHEETS_TEST_DEPS PkgConfig::VIPS)
