# The page core: the page's server, frames, input and accessible overlay.
list(APPEND QUORVEL_HOST_SOURCES
  frame_encoder.cpp
  page_semantics.cpp
  page_input.cpp
  browser_page.cpp
  page_files.cpp
  page_server.cpp
  page_socket.cpp)
quorvel_heavy_sources(page_server.cpp page_socket.cpp)
list(APPEND QUORVEL_HOST_DEPS platform_asio devbackend_core tk_raster tk_nav platform_maths ICU::uc)
list(APPEND QUORVEL_HOST_TEST_SOURCES
  test/frame_encoder_test.cpp
  test/browser_page_test.cpp)
list(APPEND QUORVEL_HOST_TEST_DEPS platform_http tk_text tk_editor_view)

# The page in headless Chromium against the toolkit's raster (label e2e).
if(QUORVEL_BUILD_TESTS)
  quorvel_test(quorvel_host_canvas_test
    SOURCES test/page_canvas_test.cpp
    DEPS quorvel_host tk_testing tk_raster
    ENV QUORVEL_WEB_ROOT=${PROJECT_SOURCE_DIR}/host/web)
  set_tests_properties(quorvel_host_canvas_test PROPERTIES LABELS e2e TIMEOUT 120)
endif()

# The app in its page end to end: quorvel, the local backend and headless
# Chromium driven by playwright-core (label e2e; screenshots in the build tree).
if(QUORVEL_BUILD_TESTS)
  find_program(QUORVEL_NODE node)
  if(QUORVEL_NODE)
    add_test(NAME quorvel_host_e2e COMMAND ${QUORVEL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/test/e2e/app_e2e.mjs)
    set_tests_properties(quorvel_host_e2e PROPERTIES LABELS e2e TIMEOUT 90 ENVIRONMENT
      "QUORVEL_BIN=$<TARGET_FILE:quorvel>;QUORVEL_DEVBACKEND_BIN=$<TARGET_FILE:quorvel-devbackend>;QUORVEL_DEMO_SEED=${PROJECT_SOURCE_DIR}/devbackend/seed/demo.json;QUORVEL_WEB_ROOT=${CMAKE_CURRENT_SOURCE_DIR}/web;QUORVEL_ASSET_ROOT=${CMAKE_BINARY_DIR}/assets;QUORVEL_E2E_OUT=${CMAKE_CURRENT_BINARY_DIR}/e2e-screenshots;ASAN_OPTIONS=detect_leaks=0")
    # The page's input element alone: typing, Enter and Shift+Enter, the caret.
    add_test(NAME quorvel_host_input_page COMMAND ${QUORVEL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/test/e2e/page_input_page.mjs)
    set_tests_properties(quorvel_host_input_page PROPERTIES LABELS e2e TIMEOUT 60
      ENVIRONMENT "QUORVEL_WEB_ROOT=${CMAKE_CURRENT_SOURCE_DIR}/web")
  endif()
endif()
