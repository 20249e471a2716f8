# Every dependency is a Debian package (see scripts/deps).

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(CURL REQUIRED)
find_package(LibXml2 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)

pkg_check_modules(JANSSON REQUIRED IMPORTED_TARGET jansson)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(bingo::jansson ALIAS PkgConfig::JANSSON)
add_library(bingo::minizip ALIAS PkgConfig::MINIZIP)
add_library(bingo::httplib ALIAS PkgConfig::HTTPLIB)

# JNI headers and libjvm from the installed JDK.
# The JDK that provides javac on PATH wins, so headers, libjvm and javac agree.
if(NOT DEFINED ENV{JAVA_HOME} AND NOT JAVA_HOME)
  find_program(BINGO_JAVAC javac)
  if(BINGO_JAVAC)
    get_filename_component(_javac_real "${BINGO_JAVAC}" REALPATH)
    get_filename_component(_java_bin "${_javac_real}" DIRECTORY)
    get_filename_component(JAVA_HOME "${_java_bin}" DIRECTORY)
  endif()
endif()
if(BINGO_WITHOUT_JVM)
  # No VM to embed for this target: only the JNI headers, which are the same on every target.
  find_path(BINGO_JNI_INCLUDE_DIR jni.h HINTS ${JAVA_HOME}/include REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  find_path(BINGO_JNI_MD_INCLUDE_DIR jni_md.h HINTS ${BINGO_JNI_INCLUDE_DIR}/linux REQUIRED
            NO_CMAKE_FIND_ROOT_PATH)
  set(JNI_INCLUDE_DIRS ${BINGO_JNI_INCLUDE_DIR} ${BINGO_JNI_MD_INCLUDE_DIR})
else()
  find_package(JNI REQUIRED)
  find_package(Java COMPONENTS Development)
endif()
add_library(bingo::jni_headers INTERFACE IMPORTED)
set_target_properties(bingo::jni_headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${JNI_INCLUDE_DIRS}")

if(BINGO_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(BINGO_BENCH AND NOT BINGO_ASAN AND NOT BINGO_TSAN)
  find_package(benchmark REQUIRED)
endif()
