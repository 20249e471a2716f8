# The host's transcript is a replay of its seed: two runs with one seed print the same lines, and
# another seed deals another ball order. Run by ctest with -DHOST=<bingo-host> -DOUT=<folder>
# [-DEMULATOR=<emulator>].
foreach(var HOST OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
file(MAKE_DIRECTORY "${OUT}")
# The cross-build's emulator, if any, words separated by "|".
string(REPLACE "|" ";" emulator "${EMULATOR}")
set(run_args --no-jvm --seconds 75)

function(host_run name seed)
  execute_process(COMMAND ${emulator} "${HOST}" ${run_args} --seed ${seed}
                  OUTPUT_FILE "${OUT}/${name}.txt" ERROR_FILE "${OUT}/${name}.err"
                  RESULT_VARIABLE rc TIMEOUT 240)
  if(rc MATCHES "^[^01]")
    message(FATAL_ERROR "bingo-host --seed ${seed} ended with ${rc} (see ${OUT}/${name}.err)")
  endif()
  file(READ "${OUT}/${name}.txt" text)
  set(${name} "${text}" PARENT_SCOPE)
endfunction()

# The ball lines of a transcript, in order.
function(balls_of text out)
  string(REGEX MATCHALL "ball [0-9]+: [BINGO][0-9]+" found "${text}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

host_run(first 5)
host_run(second 5)
host_run(other 6)

balls_of("${first}" first_balls)
list(LENGTH first_balls called)
if(called LESS 3)
  message(FATAL_ERROR "the run called ${called} balls in its game time; the transcript:\n${first}")
endif()
if(NOT first STREQUAL second)
  execute_process(COMMAND diff "${OUT}/first.txt" "${OUT}/second.txt" OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "one seed, two transcripts:\n${difference}")
endif()
foreach(volatile "127\\.0\\.0\\.1" "/tmp/" "player 1000")
  if(first MATCHES "${volatile}")
    message(FATAL_ERROR "the transcript carries a port, folder or id (${volatile})")
  endif()
endforeach()
balls_of("${other}" other_balls)
if(first_balls STREQUAL other_balls)
  message(FATAL_ERROR "seeds 5 and 6 called the same balls: ${first_balls}")
endif()
message(STATUS "seed 5 called ${called} balls, the same in both runs; seed 6 another order")
