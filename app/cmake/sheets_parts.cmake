# Sheets: the parts around the sheet screen's content (options sheet and
# folder picker, attachments, title edition, feedback, quiz call-to-action).
# Appends to QUORVEL_SHEETS_SOURCES, _DEPS and _TEST_SOURCES.
set(_sheetParts lib/domains/main/modules/sheets/navigables/sheet)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetParts}/sheet_title_edition/sheet_title_edition_heading.cpp
  ${_sheetParts}/sheet_title_edition/sheet_title_edition_save_button.cpp
  ${_sheetParts}/sheet_title_edition/sheet_title_edition_view.cpp
  ${_sheetParts}/sheet_feedback/sheet_feedback_details_view.cpp
  ${_sheetParts}/widgets/sheet_feedback_inline.cpp
  ${_sheetParts}/widgets/sheet_quizz_cta.cpp
  ${_sheetParts}/widgets/sheet_bottom_sheet/sheet_bottom_sheet.cpp
  ${_sheetParts}/widgets/sheet_bottom_sheet/sheet_bottom_sheet_action_card.cpp
  ${_sheetParts}/widgets/sheet_bottom_sheet/sheet_bottom_sheet_folder_picker.cpp
  ${_sheetParts}/widgets/sheet_bottom_sheet/sheet_bottom_sheet_folder_picker_row.cpp
  ${_sheetParts}/widgets/sheet_bottom_sheet/sheet_bottom_sheet_option_row.cpp
  ${_sheetParts}/widgets/sheet_bottom_sheet/sheet_bottom_sheet_top_actions.cpp
  ${_sheetParts}/widgets/sheet_attachments/sheet_attachments.cpp
  ${_sheetParts}/widgets/sheet_attachments/sheet_attachments_add_images.cpp
  ${_sheetParts}/widgets/sheet_attachments/sheet_attachments_full_screen_image.cpp
  ${_sheetParts}/widgets/sheet_attachments/sheet_attachments_image_tile.cpp
  ${_sheetParts}/widgets/sheet_attachments/sheet_attachments_pdf_preview_page.cpp
  ${_sheetParts}/widgets/sheet_attachments/sheet_attachments_source_files.cpp
  ${_sheetParts}/widgets/sheet_attachments/sheet_source_file_display.cpp)
list(APPEND QUORVEL_SHEETS_DEPS platform_plugins platform_pdf platform_http)
set(_sheetPartsTests test/domains/main/modules/sheets/navigables/sheet/parts)
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetPartsTests}/sheet_title_edition_test.cpp
  ${_sheetPartsTests}/sheet_quizz_cta_test.cpp
  ${_sheetPartsTests}/sheet_feedback_test.cpp
  ${_sheetPartsTests}/sheet_bottom_sheet_test.cpp
  ${_sheetPartsTests}/sheet_attachments_test.cpp
  ${_sheetPartsTests}/sheet_parts_local_backend_test.cpp)
list(APPEND QUORVEL_SHEETS_TEST_DEPS PkgConfig::CAIRO)
