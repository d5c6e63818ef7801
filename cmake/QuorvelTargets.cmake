# Compile options shared by every target of ours, and the helpers that add them.

add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE -Wall -Wextra -Wpedantic)
# Every header is included by its path from the repository root.
target_include_directories(quorvel_options INTERFACE ${PROJECT_SOURCE_DIR})
if(QUORVEL_SANITIZE)
  # clang 14 cannot emit the function-type check for coroutine frames ("Cannot
  # represent a difference across sections"); that check matters for C-style
  # casts of function pointers, which we don't do.
  target_compile_options(quorvel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize=function -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quorvel_options INTERFACE -fsanitize=address,undefined)
endif()

# quorvel_library(NAME SOURCES ... DEPS ...)
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC quorvel_options ${ARG_DEPS})
endfunction()

# quorvel_test(NAME SOURCES ... DEPS ...): one GoogleTest program, one CTest test.
function(quorvel_test name)
  if(NOT QUORVEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorvel_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  if(QUORVEL_SANITIZE)
    # The checks themselves gain nothing from optimisation, which doubles their
    # compile time under the sanitizers; the code under test keeps -O1.
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # One CTest entry per program: a sanitizer start-up per test case would cost more
  # than most of the cases themselves.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:strict_init_order=1;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 600)
endfunction()

# quorvel_heavy_sources(FILES ...): Asio and Beast templates take minutes to optimise
# under the sanitizers; these files are built without optimisation there.
function(quorvel_heavy_sources)
  if(QUORVEL_SANITIZE)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS -O0)
  endif()
endfunction()
