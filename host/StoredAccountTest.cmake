# Kept folders (--data) keep the account: the second start logs in with the stored account and
# creates none. Run by ctest with -DHOST=<bingo-host> -DOUT=<folder>
# [-DEMULATOR=<emulator>].
file(REMOVE_RECURSE "${OUT}")
string(REPLACE "|" ";" emulator "${EMULATOR}")
foreach(run first second)
  execute_process(COMMAND ${emulator} "${HOST}" --no-jvm --lobby-only --seconds 60 --data "${OUT}"
                  OUTPUT_VARIABLE ${run} ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${run} start ended with ${rc}:\n${${run}}\n${errors}")
  endif()
endforeach()
if(NOT first MATCHES "POST /account/create -> HTTP 200, status 0")
  message(FATAL_ERROR "the first start made no account:\n${first}")
endif()
if(second MATCHES "/account/create" OR NOT second MATCHES "POST /account/relogin -> HTTP 200, status 0")
  message(FATAL_ERROR "the second start did not log in with the stored account:\n${second}")
endif()
