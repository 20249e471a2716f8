# Runs one libFuzzer target for a bounded time over a scratch copy of its seed corpus.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(CORPUS)
  # A corpus named but missing would leave the fuzzer starting from nothing, unnoticed.
  if(NOT IS_DIRECTORY ${CORPUS})
    message(FATAL_ERROR "fuzz corpus ${CORPUS} is not a folder that can be listed")
  endif()
  file(COPY ${CORPUS}/ DESTINATION ${WORK})
endif()
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -rss_limit_mb=2048 -timeout=10
          -print_final_stats=1 ${WORK}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzzer ${FUZZER} failed with ${rc}")
endif()
