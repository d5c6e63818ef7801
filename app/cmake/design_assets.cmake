# Design system: assets. Appends to QUORVEL_DESIGN_SOURCES, QUORVEL_DESIGN_TEST_SOURCES,
# QUORVEL_DESIGN_DEPS, QUORVEL_DESIGN_TEST_ENV and QUORVEL_GALLERY_SOURCES (paths relative to app/).
list(APPEND QUORVEL_DESIGN_SOURCES
  lib/domains/shared/constants/custom_images.cpp
  lib/domains/shared/constants/custom_videos.cpp)
list(APPEND QUORVEL_DESIGN_TEST_SOURCES
  test/domains/shared/ui/assets/custom_images_test.cpp)
list(APPEND QUORVEL_DESIGN_TEST_ENV
  QUORVEL_ASSET_SOURCES=${PROJECT_SOURCE_DIR}/assets/asset_sources.json
  QUORVEL_DEMO_SEED=${PROJECT_SOURCE_DIR}/devbackend/seed/demo.json)

# The asset bundle, staged in the build tree (never committed) from the sources
# assets/asset_sources.json names. QUORVEL_ASSET_ROOT holds lib/domains/shared/assets.
set(QUORVEL_ASSET_ROOT ${CMAKE_BINARY_DIR}/assets)

# Draws what no package holds (portraits, backgrounds, patterns, illustrations,
# vector animations, the logo video's frames) with libvips.
add_executable(quorvel_asset_maker
  tools/asset_maker/main.cpp
  tools/asset_maker/svg_art.cpp
  tools/asset_maker/vector_animation.cpp
  tools/asset_maker/raster_writer.cpp)
set_target_properties(quorvel_asset_maker PROPERTIES OUTPUT_NAME quorvel-asset-maker)
target_link_libraries(quorvel_asset_maker PRIVATE quorvel_options tk_json PkgConfig::VIPS PkgConfig::CAIRO PkgConfig::PANGO)

# Debian's interpreter: the stager's font step imports python3-fonttools.
find_program(QUORVEL_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(QUORVEL_ASSET_STAMP ${QUORVEL_ASSET_ROOT}/.staged)
set(QUORVEL_FONT_MANIFEST_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/lib/domains/shared/assets/fonts/font_manifest.json)
# The stager remakes only what changed; its depfile names every npm and Debian
# file it read, so a new package version or a changed entry stages again.
add_custom_command(
  OUTPUT ${QUORVEL_ASSET_STAMP}
  COMMAND ${QUORVEL_SYSTEM_PYTHON} ${PROJECT_SOURCE_DIR}/scripts/stage_assets.py
          --sources ${PROJECT_SOURCE_DIR}/assets/asset_sources.json
          --node-modules ${PROJECT_SOURCE_DIR}/node_modules
          --maker $<TARGET_FILE:quorvel_asset_maker>
          --root ${QUORVEL_ASSET_ROOT}
          --font-manifest ${QUORVEL_FONT_MANIFEST_SOURCE}
          --translations ${CMAKE_CURRENT_SOURCE_DIR}/lib/domains/shared/assets/translations
          --depfile ${CMAKE_CURRENT_BINARY_DIR}/quorvel_assets.d
          --stamp ${QUORVEL_ASSET_STAMP}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/stage_assets.py ${PROJECT_SOURCE_DIR}/assets/asset_sources.json
          ${QUORVEL_FONT_MANIFEST_SOURCE} quorvel_asset_maker
  DEPFILE ${CMAKE_CURRENT_BINARY_DIR}/quorvel_assets.d
  COMMENT "Staging the asset bundle in ${QUORVEL_ASSET_ROOT}"
  VERBATIM)
add_custom_target(quorvel_assets ALL DEPENDS ${QUORVEL_ASSET_STAMP})

# Every staged file exists and decodes as its extension says; fonts are TrueType.
quorvel_test(quorvel_assets_check
  SOURCES test/domains/shared/ui/assets/staged_assets_test.cpp
  DEPS tk_json tk_text tk_text_testing PkgConfig::VIPS PkgConfig::RSVG PkgConfig::PANGO PkgConfig::CAIRO
  ENV
    QUORVEL_ASSET_ROOT=${QUORVEL_ASSET_ROOT}
    QUORVEL_ASSET_SOURCES=${PROJECT_SOURCE_DIR}/assets/asset_sources.json)
if(TARGET quorvel_assets_check)
  add_dependencies(quorvel_assets_check quorvel_assets)
endif()
