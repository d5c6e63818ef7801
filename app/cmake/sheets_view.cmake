# Sheets: the sheet screen around the content (load and generation follow-up,
# status views, header and tabs, read layout with chapters, content images)
# and the floating frame of the editor's secondary sheets. Appends to
# QUORVEL_SHEETS_SOURCES, _DEPS and _TEST_SOURCES (paths relative to app/).
set(_sheetView lib/domains/main/modules/sheets/navigables/sheet)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetView}/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet.cpp
  ${_sheetView}/widgets/sheet_content_image_size.cpp
  ${_sheetView}/widgets/sheet_content_image_fade_in.cpp
  ${_sheetView}/widgets/sheet_floating_round_button.cpp
  ${_sheetView}/widgets/sheet_scroll_to_top_button.cpp
  ${_sheetView}/widgets/sheet_content_chapter_navigation_button.cpp
  ${_sheetView}/widgets/sheet_loader.cpp
  ${_sheetView}/widgets/sheet_status_cta.cpp
  ${_sheetView}/widgets/sheet_status_sheet.cpp
  ${_sheetView}/widgets/sheet_header_title.cpp
  ${_sheetView}/widgets/sheet_toggle.cpp
  ${_sheetView}/widgets/sheet_header.cpp
  ${_sheetView}/widgets/sheet_content_desktop_cta_dismissal.cpp
  ${_sheetView}/widgets/sheet_content_desktop_cta_card.cpp
  ${_sheetView}/widgets/sheet_content_main.cpp
  ${_sheetView}/widgets/sheet_content_chapter_picker.cpp
  ${_sheetView}/widgets/sheet_content.cpp
  ${_sheetView}/sheet_view_parts.cpp
  ${_sheetView}/sheet_view.cpp)
list(APPEND QUORVEL_SHEETS_DEPS tk_image)
set(_sheetViewTests test/domains/main/modules/sheets/navigables/sheet)
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetViewTests}/sheet_view_load_test.cpp
  ${_sheetViewTests}/sheet_view_feedback_test.cpp
  ${_sheetViewTests}/widgets/sheet_read_layout_test.cpp
  ${_sheetViewTests}/widgets/sheet_header_test.cpp
  ${_sheetViewTests}/widgets/sheet_status_views_test.cpp
  ${_sheetViewTests}/widgets/sheet_content_images_test.cpp
  ${_sheetViewTests}/sheet_content_edition/widgets/sheet_content_edition_craft_bottom_sheet_test.cpp
  test/integration/sheet_view_local_backend_test.cpp)
