# Compile options shared by every target of ours, and the helpers that add them.

add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE -Wall -Wextra -Wpedantic)
# Every header is included by its path from the repository root.
target_include_directories(quorvel_options INTERFACE ${PROJECT_SOURCE_DIR})
# lld links the sanitizer-built test programs in a fifth of GNU ld's time.
target_link_options(quorvel_options INTERFACE -fuse-ld=lld)
if(QUORVEL_SANITIZE)
  # clang 14 cannot emit the function-type check for coroutine frames ("Cannot
  # represent a difference across sections"); that check matters for C-style
  # casts of function pointers, which we don't do.
  target_compile_options(quorvel_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize=function -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(quorvel_options INTERFACE -fsanitize=address,undefined)
endif()

# Unity builds: each library and test program compiles its sources in batches,
# one unit per batch, so the headers they share are parsed and their common
# templates instantiated and compiled once per batch instead of once per file.
# A batch takes sources in order until their size would pass the budget: the
# budget trades a cold build's total, which falls as batches grow, against the
# time to compile one batch again after an edit. The batches
# include sources by their path from the repository root, never by absolute
# path, so that __FILE__ and the compiler cache's keys are the same in every
# clone (CMake's own unity files name the absolute path).
option(QUORVEL_UNITY_BUILD "Compile each target's sources in batches" OFF)
set(QUORVEL_UNITY_LIBRARY_BYTES 64000 CACHE STRING "Source bytes per unity batch of a library")
# Fewer, larger batches cost less in all: each unit pays again for the
# precompiled header and for the templates its sources share. Test sources
# cost more per byte than library sources. From 48 to 96 KB, two app test
# programs went from 271 to 191 CPU-seconds; their slowest unit from 19 to 25 s.
set(QUORVEL_UNITY_TEST_BYTES 96000 CACHE STRING "Source bytes per unity batch of a test program")

function(_quorvel_unity name budget)
  if(QUORVEL_UNITY_BUILD)
    # After the directory is read, so that quorvel_heavy_sources marks count.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _quorvel_make_unity [[${name}]] [[${budget}]])")
  endif()
endfunction()

function(_quorvel_make_unity name budget)
  get_target_property(sources ${name} SOURCES)
  get_target_property(sourceDir ${name} SOURCE_DIR)
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/unity_${name}")
  set(kept "")
  set(batches "")
  set(content "")
  set(bytes 0)
  set(index 0)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${sourceDir}")
    get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
    if(NOT path MATCHES "\\.cpp$" OR skip)
      list(APPEND kept "${source}")
      continue()
    endif()
    file(SIZE "${path}" size)
    if(NOT content STREQUAL "")
      math(EXPR total "${bytes} + ${size}")
      if(total GREATER budget)
        file(CONFIGURE OUTPUT "${dir}/batch_${index}.cpp" CONTENT "${content}" @ONLY)
        list(APPEND batches "${dir}/batch_${index}.cpp")
        math(EXPR index "${index} + 1")
        set(content "")
        set(bytes 0)
      endif()
    endif()
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${path}")
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR bytes "${bytes} + ${size}")
  endforeach()
  if(NOT content STREQUAL "")
    file(CONFIGURE OUTPUT "${dir}/batch_${index}.cpp" CONTENT "${content}" @ONLY)
    list(APPEND batches "${dir}/batch_${index}.cpp")
  endif()
  set_property(TARGET ${name} PROPERTY SOURCES ${kept} ${batches})
endfunction()

# Precompiled headers: the standard library and JSON (and gtest, gmock for test
# programs), which every unit parses. Only system headers whose meaning no target
# option changes go in. clang writes the clone's paths into the header, so
# scripts/compiler-launcher.sh compiles it outside the compiler cache and keys its
# users by a checksum of what it was made from: a new clone still finds its units
# in the cache.
option(QUORVEL_PCH "Precompile the system headers every unit includes" OFF)
set(QUORVEL_PCH_HEADERS
  <algorithm> <chrono> <functional> <map> <memory> <optional> <string> <string_view> <variant> <vector>
  <nlohmann/json.hpp>)

function(_quorvel_pch name)
  if(QUORVEL_PCH)
    # After the unity batches are made, to count the units.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _quorvel_make_pch [[${name}]] ${ARGN})")
  endif()
endfunction()

function(_quorvel_make_pch name)
  cmake_parse_arguments(ARG "" "FROM" "" ${ARGN})
  get_target_property(sources ${name} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources units)
  # Making the header costs about as much as it saves two units.
  if(units LESS 3)
    return()
  endif()
  target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
  if(ARG_FROM)
    # clang refuses a header made with other definitions or options ("definition
    # of macro ... differs"): share only between targets whose flags are the same.
    set_property(TARGET ${name} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${ARG_FROM})
    return()
  endif()
  target_precompile_headers(${name} PRIVATE ${QUORVEL_PCH_HEADERS} ${ARG_UNPARSED_ARGUMENTS})
endfunction()

# quorvel_shared_pch(NAME DEPS ... PCH <header> ...): a target that only makes a precompiled
# header, for the targets compiled with the same options and definitions as it (the same
# DEPS) to use with PCH_FROM NAME. A target of its own, not one of its users: a user
# depends on the lender, and building one test program should not build another.
function(quorvel_shared_pch name)
  cmake_parse_arguments(ARG "" "" "DEPS;PCH" ${ARGN})
  if(NOT QUORVEL_PCH)
    return()
  endif()
  file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp" CONTENT "// Makes the precompiled header.\n")
  add_library(${name} OBJECT "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  target_link_libraries(${name} PRIVATE quorvel_options ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${QUORVEL_PCH_HEADERS} ${ARG_PCH})
  target_compile_options(${name} PRIVATE -Xclang -fno-pch-timestamp)
endfunction()

# quorvel_library(NAME [SHARED] SOURCES ... DEPS ... [PCH <header> ... | PCH_FROM <target>]): PCH
# adds headers of ours that most of its units parse (the toolkit's widgets, the async core) to
# its precompiled header, named as included (<toolkit/ui/widgets.hpp>). PCH_FROM uses the
# header of a quorvel_shared_pch target instead of making one more (each costs 6-16 s cold;
# the parts of a header a unit does not use cost it little). SHARED for the
# libraries the host and the native frameworks both use: one copy of their state
# (loop slot, binding, log) in the process.
function(quorvel_library name)
  cmake_parse_arguments(ARG "SHARED" "PCH_FROM" "SOURCES;DEPS;PCH" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC quorvel_options ${ARG_DEPS})
  _quorvel_unity(${name} ${QUORVEL_UNITY_LIBRARY_BYTES})
  _quorvel_pch(${name} ${ARG_PCH} FROM ${ARG_PCH_FROM})
endfunction()

# quorvel_test(NAME SOURCES ... DEPS ... [ENV VAR=value ...] [PCH <header> ... | PCH_FROM <target>]): one
# GoogleTest program, one CTest test. Paths a test needs come through ENV, not
# compile definitions: a clone's folder in a compile command keeps the compiler
# cache from serving another clone. PCH as for quorvel_library.
function(quorvel_test name)
  if(NOT QUORVEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PCH_FROM" "SOURCES;DEPS;ENV;PCH" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE quorvel_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  _quorvel_unity(${name} ${QUORVEL_UNITY_TEST_BYTES})
  _quorvel_pch(${name} <gmock/gmock.h> <gtest/gtest.h> ${ARG_PCH} FROM ${ARG_PCH_FROM})
  # One CTest entry per program: a sanitizer start-up per test case would cost more
  # than most of the cases themselves.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set(environment "ASAN_OPTIONS=detect_leaks=1:strict_init_order=1" "UBSAN_OPTIONS=print_stacktrace=1" ${ARG_ENV})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    TIMEOUT 600)
endfunction()

# quorvel_heavy_sources(FILES ...): sources that are costly enough alone (Asio and
# Beast operations) to stay out of the unity batches.
function(quorvel_heavy_sources)
  set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
