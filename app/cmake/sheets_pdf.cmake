# Sheets: the PDF export (slices, mark-up, formulas, files and merge). Appends
# to QUORVEL_SHEETS_SOURCES, _DEPS and _TEST_SOURCES (paths relative to app/).
set(_sheetPdfUtils lib/domains/main/modules/sheets/navigables/sheet/utils)
set(_sheetPdfExport lib/domains/main/modules/sheets/navigables/sheet/widgets/sheet_pdf_export)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetPdfUtils}/sheet_pdf_build_bundle.cpp
  ${_sheetPdfUtils}/sheet_pdf_chapter_generator.cpp
  ${_sheetPdfUtils}/sheet_pdf_chapter_slices.cpp
  ${_sheetPdfUtils}/sheet_pdf_file_name.cpp
  ${_sheetPdfUtils}/sheet_pdf_html_builder.cpp
  ${_sheetPdfUtils}/sheet_pdf_images.cpp
  ${_sheetPdfUtils}/sheet_pdf_latex.cpp
  ${_sheetPdfUtils}/sheet_pdf_latex_tex.cpp
  ${_sheetPdfUtils}/sheet_pdf_merge.cpp
  ${_sheetPdfExport}/sheet_pdf_export.cpp
  ${_sheetPdfExport}/sheet_pdf_export_chapter_labels.cpp
  ${_sheetPdfExport}/sheet_pdf_export_file_store.cpp
  ${_sheetPdfExport}/sheet_pdf_export_layout.cpp
  ${_sheetPdfExport}/sheet_pdf_export_pipeline.cpp
  ${_sheetPdfExport}/sheet_pdf_export_preview_pages.cpp
  ${_sheetPdfExport}/sheet_pdf_export_screen_builder.cpp)
list(APPEND QUORVEL_SHEETS_DEPS platform_pdf platform_plugins)
set(_sheetPdfTests test/domains/main/modules/sheets/navigables/sheet/pdf)
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetPdfTests}/sheet_pdf_export_pipeline_test.cpp
  ${_sheetPdfTests}/sheet_pdf_export_preview_pages_test.cpp
  ${_sheetPdfTests}/sheet_pdf_export_screen_test.cpp
  ${_sheetPdfTests}/sheet_pdf_latex_test.cpp
  ${_sheetPdfTests}/sheet_pdf_latex_tex_test.cpp
  ${_sheetPdfTests}/sheet_pdf_markup_test.cpp
  ${_sheetPdfTests}/sheet_pdf_slices_and_files_test.cpp)
list(APPEND QUORVEL_SHEETS_TEST_DEPS platform_pdf_testing platform_maths)
# The PDF writer shapes text with pango: fontconfig keeps its parsed
# configuration until exit.
list(APPEND QUORVEL_SHEETS_TEST_ENV
  QUORVEL_NODE_MODULES=${PROJECT_SOURCE_DIR}/node_modules
  QUORVEL_MATHS_WORKER=${PROJECT_SOURCE_DIR}/platform/maths/mathjax_worker.cjs
  LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/toolkit/paint/test/lsan_suppressions.txt:print_suppressions=0)
# Level-3 headings are drawn in the handwriting face of the staged asset bundle.
list(APPEND QUORVEL_SHEETS_TEST_ENV
  QUORVEL_FONT_MANIFEST=${CMAKE_CURRENT_SOURCE_DIR}/lib/domains/shared/assets/fonts/font_manifest.json
  QUORVEL_ASSET_ROOT=${QUORVEL_ASSET_ROOT})
function(_quorvel_sheets_pdf_test_needs_assets)
  if(TARGET quorvel_sheets_test AND TARGET quorvel_assets)
    add_dependencies(quorvel_sheets_test quorvel_assets)
  endif()
endfunction()
# The test program is made after every fragment has run.
cmake_language(DEFER CALL _quorvel_sheets_pdf_test_needs_assets)
