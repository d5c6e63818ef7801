# The system edit menu drawn by the page: the host's wiring, and the page part
# in headless Chromium driven by playwright-core (label e2e).
list(APPEND QUORVEL_HOST_TEST_SOURCES test/host_context_menu_test.cpp)
if(QUORVEL_BUILD_TESTS)
  find_program(QUORVEL_NODE node)
  if(QUORVEL_NODE)
    add_test(NAME quorvel_host_context_menu_page COMMAND ${QUORVEL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/test/e2e/context_menu_page.mjs)
    set_tests_properties(quorvel_host_context_menu_page PROPERTIES LABELS e2e TIMEOUT 60
      ENVIRONMENT "QUORVEL_WEB_ROOT=${CMAKE_CURRENT_SOURCE_DIR}/web")
  endif()
endif()
