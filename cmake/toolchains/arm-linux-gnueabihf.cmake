# 32-bit ARM Linux (Debian armhf): the ABI of the phones' armeabi-v7a, with a 32-bit long, size_t
# and time_t. Cross-built with Debian's crossbuild-essential-armhf against the :armhf development
# packages (multiarch, under /usr/lib/arm-linux-gnueabihf), and run under qemu-arm user-mode
# emulation, which CMake uses for ctest, gtest_discover_tests and every test command that names a
# built program. scripts/deps installs all of it; scripts/test builds it as the arm32 configuration.
#
#   cmake -S . -B build/arm32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BINGO_TARGET_TRIPLET arm-linux-gnueabihf)

set(CMAKE_C_COMPILER ${BINGO_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BINGO_TARGET_TRIPLET}-g++)
# Libraries and pkg-config files of the target come from its multiarch folders only.
set(CMAKE_LIBRARY_ARCHITECTURE ${BINGO_TARGET_TRIPLET})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${BINGO_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# Large-file offsets: without them a 32-bit readdir under emulation on ext4 fails with EOVERFLOW
# (64-bit directory cookies). time_t stays 32-bit, as on the phone: the system holds its times in
# 64 bits itself.
# -Wno-psabi: gcc notes on every std::vector and initializer_list argument that their passing
# changed in gcc 7.1; the whole build uses one compiler, so the note says nothing here.
set(CMAKE_C_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-D_FILE_OFFSET_BITS=64 -Wno-psabi")

# The emulator's library prefix is / (the armhf libc the development packages bring, found in
# /lib/${BINGO_TARGET_TRIPLET}). The cross loader under /usr/${BINGO_TARGET_TRIPLET} is older than
# that libc, and every thread start crashes with it.
find_program(BINGO_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${BINGO_QEMU_ARM} -L /)

# There is no JDK for 32-bit ARM to embed: the jvm suites and the JVM helper are left out. The JNI
# headers (the same on every target) come from the build machine's JDK.
set(BINGO_WITHOUT_JVM ON CACHE BOOL "Leave out the embedded JVM and its suites")
set(BINGO_BENCH OFF CACHE BOOL "Build the benchmarks")
