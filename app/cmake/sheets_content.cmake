# Sheets: the stored content format and its read view. Appends to
# QUORVEL_SHEETS_SOURCES, _DEPS, _TEST_SOURCES and _TEST_ENV (paths relative to app/).
# The pure readers under utils/ are the library quorvel_sheet_content (see
# sheet_content_library.cmake); here the image address resolver and the read
# view's widgets under widgets/.
set(_sheetContentUtils lib/domains/main/modules/sheets/navigables/sheet/utils)
list(APPEND QUORVEL_SHEETS_SOURCES ${_sheetContentUtils}/sheet_content_sheet_image_url_resolver.cpp)
set(_sheetContentWidgets lib/domains/main/modules/sheets/navigables/sheet/widgets)
list(APPEND QUORVEL_SHEETS_SOURCES
  ${_sheetContentWidgets}/detail/sheet_content_element_renderer.cpp
  ${_sheetContentWidgets}/sheet_content_block_layout.cpp
  ${_sheetContentWidgets}/sheet_content_blockquote.cpp
  ${_sheetContentWidgets}/sheet_content_blockquote_heart.cpp
  ${_sheetContentWidgets}/sheet_content_blockquote_layout.cpp
  ${_sheetContentWidgets}/sheet_content_blockquote_markdown_content.cpp
  ${_sheetContentWidgets}/sheet_content_chapter_separator.cpp
  ${_sheetContentWidgets}/sheet_content_code_block.cpp
  ${_sheetContentWidgets}/sheet_content_fit_width_network_image.cpp
  ${_sheetContentWidgets}/sheet_content_grand_title.cpp
  ${_sheetContentWidgets}/sheet_content_grand_title_badge.cpp
  ${_sheetContentWidgets}/sheet_content_h1_layout.cpp
  ${_sheetContentWidgets}/sheet_content_h2_title_separator.cpp
  ${_sheetContentWidgets}/sheet_content_hand_drawn_dash.cpp
  ${_sheetContentWidgets}/sheet_content_hand_drawn_list_bullet.cpp
  ${_sheetContentWidgets}/sheet_content_horizontal_rule.cpp
  ${_sheetContentWidgets}/sheet_content_image_display_dimensions.cpp
  ${_sheetContentWidgets}/sheet_content_image_loading_placeholder.cpp
  ${_sheetContentWidgets}/sheet_content_latex_aware_markdown_text.cpp
  ${_sheetContentWidgets}/sheet_content_list_bullet_marker.cpp
  ${_sheetContentWidgets}/sheet_content_markdown_block.cpp
  ${_sheetContentWidgets}/sheet_content_markdown_block_items.cpp
  ${_sheetContentWidgets}/sheet_content_markdown_body.cpp
  ${_sheetContentWidgets}/sheet_content_markdown_image.cpp
  ${_sheetContentWidgets}/sheet_content_quote.cpp
  ${_sheetContentWidgets}/sheet_content_quote_author.cpp
  ${_sheetContentWidgets}/sheet_content_quote_layout.cpp
  ${_sheetContentWidgets}/sheet_content_read_markdown_styles.cpp
  ${_sheetContentWidgets}/sheet_content_read_table.cpp
  ${_sheetContentWidgets}/sheet_content_storage_network_image.cpp
  ${_sheetContentWidgets}/sheet_content_table_layout.cpp)
list(APPEND QUORVEL_SHEETS_DEPS PkgConfig::MD4C PkgConfig::PCRE2 ICU::uc platform_http tk_text)
set(_sheetContentTests test/domains/main/modules/sheets/navigables/sheet/utils)
list(APPEND QUORVEL_SHEETS_TEST_SOURCES
  ${_sheetContentTests}/sheet_content_chapter_test.cpp
  ${_sheetContentTests}/sheet_content_implicit_latex_test.cpp
  ${_sheetContentTests}/sheet_content_sheet_image_storage_test.cpp
  ${_sheetContentTests}/sheet_content_sheet_image_url_resolver_test.cpp
  ${_sheetContentTests}/sheet_content_table_markdown_test.cpp
  ${_sheetContentTests}/sheet_markdown_parser_test.cpp
  test/domains/main/modules/sheets/navigables/sheet/widgets/sheet_content_markdown_block_test.cpp)
