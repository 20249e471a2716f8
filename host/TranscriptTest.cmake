# The host's transcript is a replay of its seed: two runs of the whole road with one seed print the
# same lines, without the Java side and with it (when the host has it), and another seed deals
# another ball order. Run by ctest with -DHOST=<bingo-host> -DOUT=<folder> [-DEMULATOR=<emulator>]
# [-DJVM=ON [-DJVM_ENV=<NAME=value|...>]]: the runs with the Java side get JVM_ENV, the sanitizer
# settings a JVM needs (it handles its own signals, and what it keeps to the end is no leak).
cmake_policy(VERSION 3.16)
foreach(var HOST OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${OUT}")
# The cross-build's emulator, if any, words separated by "|"; likewise the JVM's environment.
string(REPLACE "|" ";" emulator "${EMULATOR}")
string(REPLACE "|" ";" jvm_env "${JVM_ENV}")
set(run_env "")

# Runs the whole road; the transcript goes into the variable `name`.
function(host_run name seed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${run_env} ${emulator} "${HOST}" ${ARGN} --seed ${seed}
                  OUTPUT_FILE "${OUT}/${name}.txt" ERROR_FILE "${OUT}/${name}.err"
                  RESULT_VARIABLE rc TIMEOUT 240)
  file(READ "${OUT}/${name}.txt" text)
  if(NOT rc EQUAL 0 OR NOT text MATCHES "bingo-host: summary: OK")
    message(FATAL_ERROR "bingo-host ${ARGN} --seed ${seed} ended with ${rc} (see ${OUT}/${name}.txt and .err)")
  endif()
  set(${name} "${text}" PARENT_SCOPE)
endfunction()

# The ball lines of a transcript, in order.
function(balls_of text out)
  string(REGEX MATCHALL "ball [0-9]+: [BINGO][0-9]+" found "${text}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Two runs of one seed print one transcript, which carries nothing of the machine or the run.
function(same_twice run_a run_b)
  if(NOT "${${run_a}}" STREQUAL "${${run_b}}")
    execute_process(COMMAND diff "${OUT}/${run_a}.txt" "${OUT}/${run_b}.txt" OUTPUT_VARIABLE difference)
    message(FATAL_ERROR "one seed, two transcripts (${run_a}, ${run_b}):\n${difference}")
  endif()
  # A port, a folder, the account's id, or a number as long as the ids handed to the Java side.
  foreach(volatile "127\\.0\\.0\\.1" "/tmp/" "player 1000" "[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]")
    if("${${run_a}}" MATCHES "${volatile}")
      message(FATAL_ERROR "the transcript ${run_a} carries a port, folder or id (${CMAKE_MATCH_0})")
    endif()
  endforeach()
endfunction()

host_run(first 5 --no-jvm)
host_run(second 5 --no-jvm)
host_run(other 6 --no-jvm)
same_twice(first second)

balls_of("${first}" first_balls)
list(LENGTH first_balls called)
if(called LESS 3)
  message(FATAL_ERROR "the run called ${called} balls; the transcript:\n${first}")
endif()
balls_of("${other}" other_balls)
if(first_balls STREQUAL other_balls)
  message(FATAL_ERROR "seeds 5 and 6 called the same balls: ${first_balls}")
endif()

if(JVM)
  set(run_env ${jvm_env})
  host_run(java_first 5)
  host_run(java_second 5)
  if(NOT java_first MATCHES "bingo-host: Java side running" OR NOT java_first MATCHES "\njava: ")
    message(FATAL_ERROR "the run with the Java side had none (see ${OUT}/java_first.txt)")
  endif()
  same_twice(java_first java_second)
  balls_of("${java_first}" java_balls)
  if(NOT java_balls STREQUAL first_balls)
    message(FATAL_ERROR "seed 5 called other balls with the Java side")
  endif()
endif()
message(STATUS "seed 5 called ${called} balls, the same whole road in both runs (with the Java side: ${JVM}); seed 6 another order")
