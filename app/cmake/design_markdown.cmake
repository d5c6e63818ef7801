# Design system: markdown. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
# Markdown with maths: formulas are found first, md4c reads the rest; formulas
# are the toolkit's `math` nodes, typeset by platform_maths in the app. The
# entity decoder is built in quorvel_sheet_content (through quorvel_app).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/ui/components/blocks/latex_formula_scanner.cpp
  lib/domains/shared/ui/components/blocks/markdown_document.cpp
  lib/domains/shared/ui/components/blocks/markdown_latex_text.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/components/blocks/markdown_document_test.cpp
  test/domains/shared/ui/components/blocks/markdown_latex_text_test.cpp)
list(APPEND QUORVEL_DESIGN_DEPS PkgConfig::MD4C)
list(APPEND QUORVEL_GALLERY_SOURCES gallery/entries/markdown_entries.cpp)
