# The sheet content's pure readers (chapters, the parser over md4c into element
# trees, maths, image references, segments, tables) and the entity decoder the
# Markdown readers share: an object library over tk_base, md4c, PCRE2 and ICU
# only, so that the fuzz targets and benches build it without the app. Its
# objects go into quorvel_app; everything above gets them from there.
set(_sheetContentLibrary lib/domains/main/modules/sheets/navigables/sheet/utils)
add_library(quorvel_sheet_content OBJECT
  lib/domains/shared/ui/components/blocks/markdown_entity.cpp
  ${_sheetContentLibrary}/detail/sheet_content_emoji.cpp
  ${_sheetContentLibrary}/detail/sheet_content_regex.cpp
  ${_sheetContentLibrary}/detail/sheet_content_text.cpp
  ${_sheetContentLibrary}/sheet_content_blockquote_markdown.cpp
  ${_sheetContentLibrary}/sheet_content_chapter.cpp
  ${_sheetContentLibrary}/sheet_content_implicit_latex.cpp
  ${_sheetContentLibrary}/sheet_content_latex_inline_syntax.cpp
  ${_sheetContentLibrary}/sheet_content_markdown_segments.cpp
  ${_sheetContentLibrary}/sheet_content_quote_block_syntax.cpp
  ${_sheetContentLibrary}/sheet_content_read_view_markdown.cpp
  ${_sheetContentLibrary}/sheet_content_sheet_image_storage.cpp
  ${_sheetContentLibrary}/sheet_content_table_markdown.cpp
  ${_sheetContentLibrary}/sheet_markdown_element.cpp
  ${_sheetContentLibrary}/sheet_markdown_parser.cpp)
target_link_libraries(quorvel_sheet_content PUBLIC quorvel_options tk_base PkgConfig::MD4C PkgConfig::PCRE2 ICU::uc)
_quorvel_unity(quorvel_sheet_content ${QUORVEL_UNITY_LIBRARY_BYTES})
