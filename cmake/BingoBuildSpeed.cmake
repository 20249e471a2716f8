# Build speed: ccache when it is installed, a lighter optimisation level for test and fuzz code,
# and one precompiled header shared by every test binary.
#
#   BINGO_CCACHE (ON)      compile through ccache when the program is found (an explicit
#                          CMAKE_<LANG>_COMPILER_LAUNCHER of ccache gets the same settings)
#   BINGO_TEST_PCH (ON)    precompile GoogleTest, GMock and the engine/SDK umbrella headers once
#                          for all test binaries
#
# The library, the servers and the benchmarks keep the configuration's flags (RelWithDebInfo in the
# plain build); tests, their helper libraries and the fuzz replays compile at -O1 with debug info,
# which is most of the build and needs no more.

option(BINGO_CCACHE "Compile through ccache when it is installed" ON)
option(BINGO_TEST_PCH "One precompiled header for the test binaries" ON)

# ccache only reuses objects built against a precompiled header when told the header's time stamp
# and the macros defined before it do not matter (the PCH is itself cached by content).
set(BINGO_CCACHE_ENV CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime)
find_program(BINGO_CCACHE_PROGRAM ccache)
foreach(lang C CXX)
  set(current "${CMAKE_${lang}_COMPILER_LAUNCHER}")
  if(current MATCHES "ccache$")
    set(program "${current}")
  elseif(NOT current AND BINGO_CCACHE AND BINGO_CCACHE_PROGRAM)
    set(program "${BINGO_CCACHE_PROGRAM}")
  else()
    continue()
  endif()
  set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${BINGO_CCACHE_ENV} ${program})
endforeach()

# Test and fuzz-replay code: -O1 -g in the optimised configurations (Debug stays as it is).
set(BINGO_TEST_OPT_FLAGS "$<$<CONFIG:RelWithDebInfo,Release,MinSizeRel>:-O1;-g>")

# Called from tests/ and fuzz/: every target of that folder and below gets the test flags.
macro(bingo_use_test_flags)
  add_compile_options("${BINGO_TEST_OPT_FLAGS}")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang stamps a precompiled header with its build time, which ccache cannot hash away.
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endmacro()

# The shared precompiled header. Made once (from tests/, so it has the test flags); every test
# binary reuses it. Headers that fail to precompile together would show at once in every test.
function(bingo_make_test_pch)
  if(NOT BINGO_TEST_PCH OR TARGET bingo_test_pch)
    return()
  endif()
  set(pch_source ${CMAKE_CURRENT_BINARY_DIR}/bingo_test_pch.cpp)
  file(WRITE ${pch_source} "// The precompiled header's own translation unit.\n")
  # An object library compiled as the test executables are (-fPIE, not a library's -fPIC), so
  # the compiler accepts the header for them.
  add_library(bingo_test_pch OBJECT ${pch_source})
  set_target_properties(bingo_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(bingo_test_pch PRIVATE -fPIE)
  set(libs GTest::gmock GTest::gtest engine)
  if(TARGET realtime)
    list(APPEND libs realtime)
  endif()
  target_link_libraries(bingo_test_pch PRIVATE ${libs})
  set(headers <gtest/gtest.h> <gmock/gmock.h> <engine/Engine.h>)
  if(TARGET realtime)
    list(APPEND headers <ExitGames/Common.h> <ExitGames/Photon.h>)
  endif()
  target_precompile_headers(bingo_test_pch PRIVATE
    <algorithm> <atomic> <chrono> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <set> <string> <thread> <vector> ${headers})
endfunction()

# Applied by bingo_add_test to each test binary.
function(bingo_speed_up_test name)
  if(TARGET bingo_test_pch)
    target_precompile_headers(${name} REUSE_FROM bingo_test_pch)
  endif()
endfunction()
