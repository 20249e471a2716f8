# Helpers every CMakeLists of the project uses to declare tests, benchmarks and fuzzers.
#
#   bingo_add_test(<name> LABELS <label>... SOURCES <file>... [LIBS <lib>...]
#                  [ENV <VAR=value>...] [THREADED] [JVM] [PER_CASE] [SHARDS <n>]
#                  [TIMEOUT <seconds>])
#     One GoogleTest binary, run as one ctest test (one process for all its cases; SHARDS splits
#     it into n processes with GoogleTest's sharding). Programs that use the engine get a main
#     that ends the process's life (engine::Lifecycle::shutdown) after every case, so no
#     singleton carries over from one case to the next. PER_CASE (and every JVM suite: one VM
#     per process) makes every case its own ctest test in its own process, as does
#     -DBINGO_TEST_PER_CASE=ON for the whole tree. THREADED suites are also built and run in the
#     ThreadSanitizer configuration; the TSan build builds nothing else. JVM suites start an
#     embedded Java VM and get sanitizer options the JVM can live with; BINGO_WITHOUT_JVM leaves
#     them out.
#
#   bingo_add_bench(<name> SOURCES <file>... [LIBS <lib>...])
#     A Google Benchmark program (plain build only; never run by the tests).
#
#   bingo_add_fuzzer(<name> SOURCES <file>... [LIBS <lib>...] [CORPUS <dir>] [SECONDS <n>])
#     A libFuzzer target exporting LLVMFuzzerTestOneInput. With clang and BINGO_FUZZ it is a real
#     fuzzer that ctest runs for a bounded time (label fuzz); otherwise it is linked with a small
#     driver that replays the corpus, and ctest replays it (label fuzz).

function(bingo_add_subdirectory_if_present dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every immediate subdirectory of the current source directory that has a CMakeLists.txt.
function(bingo_add_all_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

set(BINGO_JVM_SANITIZER_ENV
    "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0:use_sigaltstack=0"
    "TSAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:report_signal_unsafe=0:suppressions=${CMAKE_CURRENT_LIST_DIR}/jvm-tsan.supp")

option(BINGO_TEST_PER_CASE "Run every test case in its own process" OFF)

function(bingo_add_test name)
  cmake_parse_arguments(T "THREADED;JVM;PER_CASE" "TIMEOUT;SHARDS" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
  if((BINGO_TSAN AND NOT T_THREADED) OR (BINGO_WITHOUT_JVM AND T_JVM))
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  set(test_main GTest::gtest_main)
  foreach(lib engine engine_testing bingo_static)
    if(lib IN_LIST T_LIBS)
      set(test_main engine_test_main)
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${T_LIBS} bingo_test_support GTest::gmock ${test_main}
                        Threads::Threads)
  bingo_speed_up_test(${name})
  set(labels ${T_LABELS})
  set(env "BINGO_ASSETS_DIR=${BINGO_ASSETS_DIR}" ${T_ENV})
  if(T_THREADED)
    list(APPEND labels threaded)
    set_property(GLOBAL APPEND PROPERTY BINGO_THREADED_TESTS ${name})
  endif()
  if(T_JVM)
    list(APPEND env ${BINGO_JVM_SANITIZER_ENV})
  endif()
  # A whole program gets the time of many cases.
  set(program_timeout 600)
  if(T_TIMEOUT)
    set(program_timeout ${T_TIMEOUT})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT (T_JVM OR T_PER_CASE OR BINGO_TEST_PER_CASE))
    if(NOT T_SHARDS)
      set(T_SHARDS 1)
    endif()
    math(EXPR last "${T_SHARDS} - 1")
    foreach(shard RANGE ${last})
      set(test_name ${name})
      set(shard_env)
      if(T_SHARDS GREATER 1)
        set(test_name ${name}.${shard})
        set(shard_env GTEST_TOTAL_SHARDS=${T_SHARDS} GTEST_SHARD_INDEX=${shard})
      endif()
      add_test(NAME ${test_name} COMMAND ${name})
      set_tests_properties(${test_name} PROPERTIES LABELS "${labels}"
                           ENVIRONMENT "${env};${shard_env}" TIMEOUT ${program_timeout})
    endforeach()
    return()
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 120)
  # gtest_discover_tests flattens list-valued properties, so labels and the environment are set by
  # an include file of our own that ctest reads after the discovered test list.
  set(props_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props_file}
       "if(${name}_TESTS)\n"
       "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
       "    LABELS \"${labels}\"\n"
       "    ENVIRONMENT \"${env}\"\n"
       "    TIMEOUT ${T_TIMEOUT})\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props_file})
endfunction()

function(bingo_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark_main Threads::Threads)
endfunction()

function(bingo_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 10)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(BINGO_FUZZ_ENGINE)
    # The coverage instrumentation goes on the fuzz target's own code, not on the whole build.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE bingo_fuzz_replay)
  endif()
  if(BINGO_TESTS)
    set(corpus_args)
    if(F_CORPUS)
      set(corpus_args ${F_CORPUS})
    endif()
    if(BINGO_FUZZ_ENGINE)
      # Fuzz into a scratch copy of the corpus so the committed seeds stay as they are.
      set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}_work)
      add_test(NAME fuzz.${name}
               COMMAND ${CMAKE_COMMAND} -E env ${CMAKE_COMMAND}
                       -DFUZZER=$<TARGET_FILE:${name}> -DWORK=${work} -DSECONDS=${F_SECONDS}
                       "-DCORPUS=${corpus_args}"
                       -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
    else()
      add_test(NAME fuzz.${name} COMMAND ${name} ${corpus_args})
    endif()
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
endfunction()

# The code the fuzzers exercise: with a fuzzing engine these libraries get the coverage
# instrumentation as well (a fuzzer blind to the parser it feeds finds little); the tests, their
# helpers, the host and the benchmarks do not.
set(BINGO_FUZZED_LIBRARIES foundation engine bingo_app_utility_objects bingo_objects realtime servers_common
    backend_server realtime_server)

function(bingo_finish_targets)
  if(BINGO_FUZZ_ENGINE)
    foreach(lib ${BINGO_FUZZED_LIBRARIES})
      if(TARGET ${lib})
        target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
      endif()
    endforeach()
  endif()
  get_property(threaded GLOBAL PROPERTY BINGO_THREADED_TESTS)
  if(threaded)
    add_custom_target(threaded_tests DEPENDS ${threaded})
  else()
    add_custom_target(threaded_tests)
  endif()
endfunction()
