# Warnings, sanitizers and fuzzing instrumentation, applied to every target.

add_compile_options(-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough
                    -Wformat=2)
if(BINGO_WERROR)
  add_compile_options(-Werror)
endif()

if(BINGO_ASAN AND BINGO_TSAN)
  message(FATAL_ERROR "BINGO_ASAN and BINGO_TSAN cannot be combined")
endif()

if(BINGO_ASAN)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(BINGO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

set(BINGO_FUZZ_ENGINE OFF)
if(BINGO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(WARNING "BINGO_FUZZ needs clang; fuzz targets are built as corpus replayers instead")
  else()
    set(BINGO_FUZZ_ENGINE ON)
  endif()
endif()
